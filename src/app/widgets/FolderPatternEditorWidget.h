#pragma once

#include "app/widgets/CombinedPatternEditorWidget.h"

#include <QList>
#include <QString>

class PatternEditorWidget;
class QLabel;
class QLineEdit;

// The combined editor of a folder pattern: a root folder row (a label, or an editable path with a
// browse button) above one indented row per folder level, each with the folder icon.
class FolderPatternEditorWidget : public CombinedPatternEditorWidget
{
    Q_OBJECT

public:
    explicit FolderPatternEditorWidget(bool editableRootPath, QWidget *parent = nullptr);

    // Shown with native separators; emits nothing.
    void setRootPath(const QString &path);
    // With "/" separators.
    QString rootPath() const { return _rootPath; }

    const QList<QLabel *> &rootLabels() const { return _rootLabels; }
    const QList<QLineEdit *> &rootLineEdits() const { return _rootLineEdits; }

private slots:
    void onLineEditTextEdited(const QString &text);
    void onBrowseButtonClicked();

private:
    void addRootPathRow(PatternEditorWidget *editor);

    const bool _editableRootPath;
    QList<QLabel *> _rootLabels;
    QList<QLineEdit *> _rootLineEdits;
    QString _rootPath;
};
