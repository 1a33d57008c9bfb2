#pragma once

#include "guiutil/CommonDialog.h"

#include <QColor>
#include <QCursor>
#include <QList>
#include <QStringList>

class AudioFile;
class ModelDataType;
class ModelDataTypeComboBox;
class QButtonGroup;
class QEvent;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class QWidget;
enum class TagItemType : int;

// The file name tagger: splits the names of the selected audio files and of their folders into
// parts, lets the user say which tag field each column (or, painted, each cell) fills, previews the
// parts and writes them into the tags as one undoable step. The splitting rules are static, so they
// run without a dialog. GUI thread only; nothing is remembered between runs.
class FileTaggerDialog : public CommonDialog
{
    Q_OBJECT

public:
    // The ways of cutting the names, in the order the dialog offers them.
    enum SplitMethod {
        SplitAutomatically = 0,
        SplitByCharacters = 1,
        SplitByFormatPattern = 2,
        SplitByRegularExpression = 3,
        SplitByRegularExpressionPattern = 4,
    };

    // One past the last tag item type: a column that is not written.
    static constexpr int noInterpretation = 126;
    // The character and regular-expression splits look at the base name and three folders at most.
    static constexpr int splitLevels = 4;

    // What one column of parts fills in the simple interpretation, with its row of the grid.
    struct ColumnInterpretation
    {
        int type = noInterpretation;
        QLabel *label = nullptr;
        ModelDataTypeComboBox *comboBox = nullptr;
    };

    // A brush of the advanced interpretation: the tag field it paints and its colours.
    struct PaintItem
    {
        TagItemType type;
        QColor backgroundColor;
        QColor textColor;
        QRadioButton *radioButton = nullptr;
        QToolButton *colorButton = nullptr;
    };

    // Over the files of the main window's selection.
    explicit FileTaggerDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Over the files given (benchmarks); OK still writes through the main window.
    FileTaggerDialog(const QList<const AudioFile *> &audioFiles, QWidget *parent,
                     Qt::WindowFlags flags = Qt::WindowFlags());
    ~FileTaggerDialog() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    QSize sizeHint() const override;
    CommonDialogPage::InputStatus inputStatus() const override;

    // The names a file offers, nearest first: its base name, then its folders upwards.
    static QStringList fileNames(const QString &path);
    // The characters as one character class: each of them splits, never a range.
    static QString characterClassPattern(const QString &characters);
    // Each file's names of the lowest levels split at every match, empty parts kept, from the
    // highest level down; a name stays whole for an empty or invalid pattern.
    static QList<QStringList> splitNames(const QList<QStringList> &fileNames, const QString &pattern);
    // One expression per folder level of a format pattern; the tag fields of its variables, in
    // order, are the columns it makes.
    static QStringList formatPatternPieces(const QString &text, QList<TagItemType> *columnTypes);
    // A capturing regular-expression pattern cut at the separators outside brackets.
    static QStringList regularExpressionPatternPieces(const QString &text);
    // The captures of the last piece in the base name, of the one before it in the folder and so
    // on; a level that does not match gives nothing.
    static QList<QStringList> matchPieces(const QList<QStringList> &fileNames, const QStringList &pieces);
    // The trimmed parts of every file by one of the four methods other than automatic.
    static QList<QStringList> splitFileNames(SplitMethod method, const QString &text,
                                             const QList<QStringList> &fileNames,
                                             QList<TagItemType> *columnTypes = nullptr);
    // The segments the identification finds, folder segments first (reversed), then the file's.
    static QList<QStringList> automaticSplit(const QList<const AudioFile *> &audioFiles);
    // Adds unpainted marks until every file has one per part; existing marks stay.
    static void growPaintedCells(QList<QList<int>> &paintedCells, const QList<QStringList> &splitResults);
    // Black or white, whichever reads on the background.
    static QColor textColor(const QColor &background);
    // Every tag field, the offer of the interpretation boxes and of "Add items".
    static QList<ModelDataType> tagFieldDataTypes();

    const QList<const AudioFile *> &audioFiles() const { return _audioFiles; }
    const QList<QStringList> &splitResults() const { return _splitResults; }
    int columnCount() const { return _columnCount; }
    const QList<ColumnInterpretation> &columnInterpretations() const { return _columnInterpretations; }
    const QList<PaintItem> &paintItems() const { return _paintItems; }
    const QList<QList<int>> &paintedCells() const { return _paintedCells; }
    // How often the identification ran for the automatic split.
    int automaticSplitRuns() const { return _automaticSplitRuns; }

    SplitMethod splitMethod() const;
    QRadioButton *splitRadioButton(SplitMethod method) const { return _splitRadioButtons.value(method); }
    // Null for the automatic method, which has no text.
    QLineEdit *splitLineEdit(SplitMethod method) const { return _splitLineEdits.value(method); }
    QRadioButton *simpleInterpretationRadioButton() const { return _simpleRadioButton; }
    QRadioButton *advancedInterpretationRadioButton() const { return _advancedRadioButton; }
    QRadioButton *erasingRadioButton() const { return _erasingRadioButton; }
    QToolButton *addButton() const { return _addButton; }
    QTableWidget *previewTable() const { return _previewTable; }
    bool isAdvancedInterpretation() const;

public slots:
    void accept() override;

private slots:
    void updateGui();
    void onInterpretationComboBoxChanged();
    void onAddButtonClicked();
    void onColorButtonClicked();
    void onSectionClicked(int index);

private:
    void splitAutomatically();
    void doSplit();
    void addColumnInterpretation(TagItemType type);
    void updateResultInterpretation();
    void updatePreviewTableHeaders();
    void updatePreviewTableCells();
    void addPaintItem(TagItemType type, const QColor &backgroundColor);
    QColor nextPaintColor() const;
    void updateAdvancedInterpretationForItem(QTableWidgetItem *item);
    // Gives the cell the paint item's colours and tool tip; erases it for a negative index.
    void paintCell(QTableWidgetItem *item, int paintItem) const;
    static QString paintStyleSheet(const PaintItem &item);

    QWidget *createSplitGroup();
    QWidget *createInterpretationGroup();
    QWidget *createAdvancedPage();

    QList<const AudioFile *> _audioFiles;
    QList<QStringList> _fileNames;
    QList<QStringList> _automaticSplitResults;
    QList<QStringList> _splitResults;
    int _columnCount = 0;
    QList<ColumnInterpretation> _columnInterpretations;
    QList<QList<int>> _paintedCells;
    QList<PaintItem> _paintItems;
    QCursor _brushCursor;
    bool _forwardingEvent = false;
    int _automaticSplitRuns = 0;

    QList<QRadioButton *> _splitRadioButtons;
    QList<QLineEdit *> _splitLineEdits;
    QRadioButton *_simpleRadioButton = nullptr;
    QRadioButton *_advancedRadioButton = nullptr;
    QStackedWidget *_interpretationStack = nullptr;
    QGridLayout *_interpretationGrid = nullptr;
    QGridLayout *_paintGrid = nullptr;
    QButtonGroup *_paintButtonGroup = nullptr;
    QRadioButton *_erasingRadioButton = nullptr;
    QToolButton *_addButton = nullptr;
    QTableWidget *_previewTable = nullptr;
};
