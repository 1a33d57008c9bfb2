/*
 * Keeps one root path for two editors, each with its own root row, and brings every change to
 * both. _rootPath is the value handed out; the labels and fields merely show it with native
 * separators. Input from the user, typed or browsed, is turned back to "/" and announced with
 * patternChanged(), while setRootPath() updates silently.
 */
#include "app/widgets/FolderPatternEditorWidget.h"

#include "app/widgets/AdvancedPatternEditorWidget.h"
#include "app/widgets/SimplePatternEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QToolButton>

namespace {

// Turns "C:\Music" into "C:/Music", the form in which user input is kept.
QString forwardSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

FolderPatternEditorWidget::FolderPatternEditorWidget(bool editableRootPath, QWidget *parent)
    : CombinedPatternEditorWidget(true, parent), _editableRootPath(editableRootPath)
{
    setIndentation(14);
    setLineIcon(IconProvider::icon("folder"));
    // The root rows are added before the pattern rows so that they stand above them. The path is
    // still empty here; setRootPath() fills the rows through the lists that addRootPathRow()
    // collects.
    addRootPathRow(simpleEditor());
    addRootPathRow(advancedEditor());
    simpleEditor()->addRow();
    advancedEditor()->addRow();
}

void FolderPatternEditorWidget::addRootPathRow(PatternEditorWidget *editor)
{
    if (!_editableRootPath) {
        auto *label = new QLabel(QDir::toNativeSeparators(_rootPath), editor);
        _rootLabels.append(label);
        editor->addWidgetRow(label, {});
        return;
    }
    auto *lineEdit = new ExtLineEdit(editor);
    lineEdit->setText(QDir::toNativeSeparators(_rootPath));
    lineEdit->setPlaceholderText(UiString(0x864f886a_msg).toString(true));
    _rootLineEdits.append(lineEdit);
    // textEdited is emitted for typing only, not for setText(), so filling the fields from code
    // does not come back to the slot.
    connect(lineEdit, &QLineEdit::textEdited, this, &FolderPatternEditorWidget::onLineEditTextEdited);
    auto *button = new QToolButton(editor);
    button->setIcon(IconProvider::icon("open"));
    button->setToolTip(UiString(0xaa03fdcf_msg).toString(true));
    connect(button, &QToolButton::clicked, this, &FolderPatternEditorWidget::onBrowseButtonClicked);
    editor->addWidgetRow(lineEdit, {button});
}

void FolderPatternEditorWidget::setRootPath(const QString &path)
{
    _rootPath = path;
    const QString shown = QDir::toNativeSeparators(path);
    for (QLabel *label : qAsConst(_rootLabels))
        label->setText(shown);
    for (QLineEdit *lineEdit : qAsConst(_rootLineEdits))
        lineEdit->setText(shown);
}

void FolderPatternEditorWidget::onLineEditTextEdited(const QString &text)
{
    _rootPath = forwardSlashes(text);
    // Both editors' root fields show what was typed.
    for (QLineEdit *lineEdit : qAsConst(_rootLineEdits)) {
        // The field being typed in already has this text; setting it again would move its cursor
        // to the end.
        if (lineEdit->text() != text)
            lineEdit->setText(text);
    }
    emit patternChanged();
}

void FolderPatternEditorWidget::onBrowseButtonClicked()
{
    auto *dialog = new QFileDialog(this, QString(), _rootPath);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    const bool accepted = ModalUtil::exec(dialog, 0) == QDialog::Accepted;
    // Has to be read before the dialog is deleted. Cancelling and an empty selection both give an
    // empty string, which leaves the root path as it was.
    const QString folder = accepted ? forwardSlashes(dialog->selectedFiles().value(0)) : QString();
    delete dialog;
    if (folder.isEmpty())
        return;
    _rootPath = folder;
    const QString shown = QDir::toNativeSeparators(folder);
    for (QLineEdit *lineEdit : qAsConst(_rootLineEdits))
        lineEdit->setText(shown);
    emit patternChanged();
}
