/*
 * Cuts the path of each selected file into text parts, previews them as table columns and, on
 * accept, writes them into tag fields through one queued operation. A change of the splitting rule
 * runs updateGui(), which splits anew, then refreshes the interpretation page, the table and the
 * notifications. A part's tag field comes either from its column (simple) or from the color its
 * cell was painted with (advanced). The lists of files, names, split results and painted cells
 * share one index per file, so their order is fixed once in the constructor.
 */
#include "app/dialogs/FileTaggerDialog.h"

#include "app/identification/IdAudioFile.h"
#include "app/identification/IdGroupingHandler.h"
#include "app/identification/IdSegment.h"
#include "app/identification/IdSegmentHandler.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringHandler.h"
#include "app/identification/IdStringList.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelDataType.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/script/TsVariable.h"
#include "app/widgets/ModelDataTypeComboBox.h"
#include "app/widgets/ModelDataTypeTreeView.h"
#include "app/widgets/RegExpPopup.h"
#include "app/widgets/TagScriptPopup.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/RegexUtil.h"
#include "coreutil/UiString.h"
#include "coreutil/UnicodeChar.h"
#include "guiutil/ColorUtil.h"
#include "guiutil/ContentAssistLineEdit.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/ExtTableWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemDataType.h"
#include "tagutil/TagItemType.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRandomGenerator64>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString fileTaggerText(unsigned int id)
{
    return UiString(id).toString(true);
}

// The splitting rules and the validity check in inputStatus() both compile their patterns here, so
// a text reported as invalid is judged by the same options that the split uses.
QRegularExpression fileTaggerRegex(const QString &pattern)
{
    return RegexUtil::createRegex(pattern, Qt::CaseSensitive, RegexUtil::RegularExpression, false);
}

// The code points of a text, a surrogate pair as one.
QVector<uint> fileTaggerCodePoints(const QString &text)
{
    return text.toUcs4();
}

// The result holds two QChars for a code point beyond U+FFFF, so it must be handled as a string
// and not as a single character.
QString fileTaggerCodePointText(uint codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

} // namespace

// The files are read from the main window's selection once, here. accept() asks the window for its
// selection again when it builds the operation, so the two have to cover the same files.
FileTaggerDialog::FileTaggerDialog(QWidget *parent, Qt::WindowFlags flags)
    : FileTaggerDialog(AppMainWindow::instance()->selection().audioFiles(), parent, flags)
{
}

FileTaggerDialog::FileTaggerDialog(const QList<const AudioFile *> &audioFiles, QWidget *parent,
                                   Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _audioFiles(audioFiles)
{
    // The hot spot (2, 31) lies at the lower left of the 32 x 32 picture, so that corner of the
    // brush is the point that hits a cell.
    _brushCursor = QCursor(IconProvider::icon("brush").pixmap(32, 32, QIcon::Normal), 2, 31);

    // Sorting comes before anything is derived from the list: file names, split results, painted
    // cells and table rows all refer to a file by its position here.
    std::sort(_audioFiles.begin(), _audioFiles.end(), [](const AudioFile *a, const AudioFile *b) {
        return QString::localeAwareCompare(a->stream()->name(), b->stream()->name()) < 0;
    });
    for (const AudioFile *file : qAsConst(_audioFiles))
        _fileNames.append(fileNames(file->stream()->name()));
    // Fills the cache early; the updateGui() call at the end of the constructor then finds the
    // result ready.
    splitAutomatically();

    setWindowTitle(fileTaggerText(0x6d4285df_msg));
    setWindowIcon(IconProvider::icon("fileTag"));
    auto *layout = new QGridLayout;
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(0, 1);
    layout->setRowStretch(1, 2);
    layout->addWidget(createSplitGroup(), 0, 0);
    layout->addWidget(createInterpretationGroup(), 0, 1);

    auto *previewGroup = new QGroupBox(fileTaggerText(0x1c38b2fb_msg), this);
    auto *previewLayout = new QVBoxLayout(previewGroup);
    // Set up as every table of the program.
    auto *table = new ExtTableWidget(previewGroup);
    table->setContentsMargins(0, 0, 0, 0);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    _previewTable = table;
    previewLayout->addWidget(_previewTable);
    layout->addWidget(previewGroup, 1, 0, 1, 2);
    setDialogLayout(layout);

    // The brush follows the pointer over the cells and the headers.
    _previewTable->setMouseTracking(true);
    // Without tracking, Qt sends move events only while a button is held, and the cursor could not
    // change on plain hovering.
    _previewTable->viewport()->setMouseTracking(true);
    // Mouse events of a scroll area arrive at its viewport, so the filter has to sit there and not
    // on the table or the header itself.
    _previewTable->viewport()->installEventFilter(this);
    QHeaderView *header = _previewTable->horizontalHeader();
    header->setMouseTracking(true);
    header->viewport()->setMouseTracking(true);
    header->viewport()->installEventFilter(this);
    // sectionClicked is emitted only for clickable sections, and onSectionClicked() depends on it
    // to paint a whole column.
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &FileTaggerDialog::onSectionClicked);

    // Has to come last: it reads the radio buttons and line edits and fills the stack and the
    // table created above.
    updateGui();
}

FileTaggerDialog::~FileTaggerDialog() = default;

// Builds one radio button per splitting method, with its input line below it. The position in
// _splitRadioButtons and _splitLineEdits equals the SplitMethod value, which the other methods use
// as an index, so the texts must stay in the order of the enumeration and its values must run on
// from zero without gaps.
QWidget *FileTaggerDialog::createSplitGroup()
{
    auto *group = new QGroupBox(fileTaggerText(0x8d68359c_msg), this);
    auto *layout = new QVBoxLayout(group);
    auto *buttons = new QButtonGroup(group);
    const QList<unsigned int> texts = {0x03be1ae8_msg, 0x25241e78_msg, 0x3e0e7bf1_msg, 0x8a74bf84_msg,
                                       0x3408237f_msg};
    for (int method = SplitAutomatically; method <= SplitByRegularExpressionPattern; ++method) {
        auto *radioButton = new QRadioButton(fileTaggerText(texts.at(method)), group);
        buttons->addButton(radioButton, method);
        layout->addWidget(radioButton);
        _splitRadioButtons.append(radioButton);
        // Connected to clicked, which setChecked() does not emit. That keeps the preselection
        // below from running updateGui() before the table exists, and updateGui() from calling
        // itself when it switches a radio button.
        connect(radioButton, &QRadioButton::clicked, this, &FileTaggerDialog::updateGui);
        QLineEdit *lineEdit = nullptr;
        if (method == SplitByCharacters) {
            lineEdit = new ExtLineEdit(group);
            // Set before textChanged is connected, because updateGui() would otherwise run while
            // the dialog is still being built.
            lineEdit->setText(QStringLiteral("-"));
        } else if (method == SplitByFormatPattern) {
            auto *edit = new ContentAssistLineEdit(group);
            edit->setContentAssistPopup(new TagScriptPopup(TagScriptPopupType::TagFields));
            edit->setAutoTrigger(true);
            lineEdit = edit;
        } else if (method != SplitAutomatically) {
            auto *edit = new ContentAssistLineEdit(group);
            edit->setContentAssistPopup(new RegExpPopup);
            lineEdit = edit;
        }
        // The automatic method adds a null pointer, which keeps the list's index equal to the
        // method. Code that walks the line edits therefore starts at SplitByCharacters.
        _splitLineEdits.append(lineEdit);
        if (lineEdit) {
            // Under the radio button's text.
            lineEdit->setContentsMargins(LayoutUtil::radioButtonMargins());
            layout->addWidget(lineEdit);
            connect(lineEdit, &QLineEdit::textChanged, this, &FileTaggerDialog::updateGui);
        }
    }
    _splitRadioButtons.first()->setChecked(true);
    layout->addStretch();
    return group;
}

// Builds the two ways to assign tag fields as pages of one stack. The column rows of the simple
// page are not made here but by addColumnInterpretation(), as soon as a split needs them.
QWidget *FileTaggerDialog::createInterpretationGroup()
{
    auto *group = new QGroupBox(fileTaggerText(0xdb2ba292_msg), this);
    auto *layout = new QVBoxLayout(group);
    auto *row = new QHBoxLayout;
    auto *buttons = new QButtonGroup(group);
    _simpleRadioButton = new QRadioButton(fileTaggerText(0x495e7c39_msg), group);
    _advancedRadioButton = new QRadioButton(fileTaggerText(0xa4b9fd6d_msg), group);
    buttons->addButton(_simpleRadioButton);
    buttons->addButton(_advancedRadioButton);
    _simpleRadioButton->setChecked(true);
    row->addWidget(_simpleRadioButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(_advancedRadioButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    connect(_simpleRadioButton, &QRadioButton::clicked, this, &FileTaggerDialog::updateGui);
    connect(_advancedRadioButton, &QRadioButton::clicked, this, &FileTaggerDialog::updateGui);
    layout->addLayout(row);
    layout->addSpacing(10);

    auto *scrollArea = new QScrollArea(group);
    scrollArea->setWidgetResizable(true);
    scrollArea->setFocusPolicy(Qt::NoFocus);
    _interpretationStack = new QStackedWidget;
    auto *simplePage = new QWidget;
    auto *simpleLayout = new QVBoxLayout(simplePage);
    _interpretationGrid = new QGridLayout;
    _interpretationGrid->setColumnStretch(0, 1);
    _interpretationGrid->setColumnStretch(1, 3);
    simpleLayout->addLayout(_interpretationGrid);
    simpleLayout->addStretch();
    // The order of the pages matters: addColumnInterpretation() takes page 0 as the simple one,
    // and updateResultInterpretation() shows page 1 for the advanced one.
    _interpretationStack->addWidget(simplePage);
    _interpretationStack->addWidget(createAdvancedPage());
    scrollArea->setWidget(_interpretationStack);
    layout->addWidget(scrollArea);
    return group;
}

QWidget *FileTaggerDialog::createAdvancedPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    _addButton = new QToolButton(page);
    _addButton->setIcon(IconProvider::icon("add"));
    _addButton->setText(fileTaggerText(0x9d99cae4_msg));
    _addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(_addButton, &QToolButton::clicked, this, &FileTaggerDialog::onAddButtonClicked);
    layout->addWidget(_addButton);
    _paintGrid = new QGridLayout;
    _paintButtonGroup = new QButtonGroup(page);
    // Created before any paint item, since addPaintItem() takes its parent page from this button
    // and adds to the same button group. It occupies row 0 of the grid.
    _erasingRadioButton = new QRadioButton(fileTaggerText(0xea34959f_msg), page);
    _paintButtonGroup->addButton(_erasingRadioButton);
    _paintGrid->addWidget(_erasingRadioButton, 0, 0);
    layout->addLayout(_paintGrid);
    layout->addStretch();
    // Each item is appended before the next color is asked for, so nextPaintColor() already sees
    // the colors handed out in this loop.
    for (TagItemType type : TagItem::byCategory(TagItemCategory::BasicTags))
        addPaintItem(type, nextPaintColor());
    // Relies on the basic category holding at least one field, as first() must not be called on an
    // empty list.
    _paintItems.first().radioButton->setChecked(true);
    return page;
}

QSize FileTaggerDialog::sizeHint() const
{
    return sizeHintByScreenPortion(75, QSize(1200, 800), QSize(1920, 1350));
}

// The splitting rules.

QStringList FileTaggerDialog::fileNames(const QString &path)
{
    // Returns the names from the file upwards: "/music/Rock/Song.mp3" is cut into "music", "Rock"
    // and "Song.mp3" and ends as "Song", "Rock", "music". Index 0 is thus the base name at
    // whatever depth the file lies, and index 1 its folder.
    QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A path without any name has no last element to shorten, so it stays an empty list and later
    // yields an empty row.
    if (names.isEmpty())
        return names;
    // Done before the reversal, while the file's own name is still the last element; folder names
    // keep their dots.
    names.last() = FileSystem::fileCompleteBaseName(names.last());
    std::reverse(names.begin(), names.end());
    return names;
}

// Turns the typed characters into a class that matches any one of them: "-_" becomes "[\-_]". The
// characters with a meaning inside a class are escaped, so that "a-z" stands for three characters
// and not for a range.
QString FileTaggerDialog::characterClassPattern(const QString &characters)
{
    QString escaped = characters;
    // The backslash has to be first. Later it would also double the backslashes that the other
    // replacements insert.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    escaped.replace(QLatin1Char('^'), QStringLiteral("\\^"));
    escaped.replace(QLatin1Char('['), QStringLiteral("\\["));
    escaped.replace(QLatin1Char(']'), QStringLiteral("\\]"));
    return QStringLiteral("[%1]").arg(escaped);
}

// Splits up to splitLevels names of each file and joins the parts to one row, with the outermost
// folder first. Every level contributes at least one part, and every file gets a row, so the
// results stay parallel to the file list.
QList<QStringList> FileTaggerDialog::splitNames(const QList<QStringList> &fileNames, const QString &pattern)
{
    const QRegularExpression regex = fileTaggerRegex(pattern);
    // An empty pattern matches between all characters and would tear the names into single
    // letters. With it, or with an invalid pattern, each name stays whole as one part.
    const bool splits = !pattern.isEmpty() && regex.isValid();
    QList<QStringList> results;
    results.reserve(fileNames.size());
    for (const QStringList &names : fileNames) {
        QStringList parts;
        // Counts down because level 0 is the base name; the parts then read from left to right as
        // in the path. The limit keeps only the levels nearest to the file.
        for (int level = qMin(names.size(), splitLevels) - 1; level >= 0; --level) {
            if (splits)
                parts.append(names.at(level).split(regex, Qt::KeepEmptyParts));
            else
                parts.append(names.at(level));
        }
        results.append(parts);
    }
    return results;
}

// Translates a format pattern into one regular expression per path level, outermost first. With a
// and b as names of text fields, "%a% - %b%" becomes two "(.*)" groups around the escaped " - ".
// The groups are greedy, so the name "A - B - C" gives "A - B" and "C". A "%" that is not closed
// yet, as during typing, adds nothing to the expression, nor does the text after it.
QStringList FileTaggerDialog::formatPatternPieces(const QString &text, QList<TagItemType> *columnTypes)
{
    QStringList pieces;
    QString piece;
    QString name;
    bool inVariable = false;
    for (uint codePoint : fileTaggerCodePoints(text)) {
        const QString character = fileTaggerCodePointText(codePoint);
        if (codePoint == '%') {
            if (!inVariable) {
                inVariable = true;
                name.clear();
                continue;
            }
            inVariable = false;
            const ModelDataType dataType = TsVariable::modelDataTypeForName(name);
            if (dataType.category() == ModelDataTypeCategory::TagField) {
                const auto type = static_cast<TagItemType>(dataType.type());
                // One type for each capturing group and in the same order, so that doSplit() can
                // use the position in this list as the column number.
                if (columnTypes)
                    columnTypes->append(type);
                // A number field accepts digits only, but also none at all, so a missing number
                // does not make the whole level fail to match.
                piece += TagItem::dataType(type) == TagItemDataType::Integer ? QStringLiteral("(\\d*)")
                                                                              : QStringLiteral("(.*)");
            } else {
                // Matched, but no column.
                piece += QStringLiteral(".*");
            }
        } else if (inVariable) {
            name += character;
        } else if (codePoint == '/' || codePoint == '\\') {
            // Both slashes end a level, whatever the platform's own separator is.
            pieces.append(piece);
            piece.clear();
        } else {
            // Escaped by whole code point; a surrogate pair must not get a backslash between its
            // halves.
            piece += QRegularExpression::escape(character);
        }
    }
    // Added even when empty: the last piece belongs to the base name, so a text without separator
    // still gives one piece.
    pieces.append(piece);
    return pieces;
}

// Cuts a regular expression at its path separators, "/" or a doubled backslash, but only outside
// of brackets. "(.*)/(\d+) (.*)" gives "(.*)" and "(\d+) (.*)", while the slash in "[/-]" stays
// part of its class. Other escapes are copied unchanged.
QStringList FileTaggerDialog::regularExpressionPatternPieces(const QString &text)
{
    QStringList pieces;
    QString piece;
    bool escapePending = false;
    int depth = 0;
    const auto endPiece = [&] {
        pieces.append(piece);
        piece.clear();
        depth = 0;
    };
    for (uint codePoint : fileTaggerCodePoints(text)) {
        const QString character = fileTaggerCodePointText(codePoint);
        // The character after a backslash is handled here alone, so an escaped bracket such as
        // "\(" does not count towards the depth.
        if (escapePending) {
            escapePending = false;
            if (codePoint == '\\' && depth == 0)
                endPiece();
            else
                piece += QLatin1Char('\\') + character;
        } else if (codePoint == '\\') {
            // Held back until the next character tells an escape from a separator. A single
            // backslash at the very end is therefore not copied to the piece.
            escapePending = true;
        } else if (codePoint == '/' && depth == 0) {
            endPiece();
        } else {
            piece += character;
            // The depth does not fall below zero, since a stray closing bracket would otherwise
            // stop later separators from being recognized.
            if (codePoint == '(' || codePoint == '[' || codePoint == '{')
                ++depth;
            else if ((codePoint == ')' || codePoint == ']' || codePoint == '}') && depth > 0)
                --depth;
        }
    }
    pieces.append(piece);
    return pieces;
}

// Matches each level's name against its piece and collects the captured groups as the row's parts.
// The pieces "(.*)" and "(\d+) (.*)" applied to "Rock/01 Song" give "Rock", "01" and "Song".
// Unlike in splitNames(), a level without a piece, with an invalid piece or without a match
// contributes no parts.
QList<QStringList> FileTaggerDialog::matchPieces(const QList<QStringList> &fileNames, const QStringList &pieces)
{
    // The last piece matches the base name (level 0), the one before it the file's folder, and so on.
    QList<QRegularExpression> levels;
    for (int i = pieces.size() - 1; i >= 0; --i)
        levels.append(fileTaggerRegex(pieces.at(i)));
    QList<QStringList> results;
    results.reserve(fileNames.size());
    for (const QStringList &names : fileNames) {
        QStringList parts;
        // Runs from the outermost level both lists have down to the base name. Pieces for folders
        // that a short path lacks are ignored.
        for (int level = qMin(names.size(), levels.size()) - 1; level >= 0; --level) {
            const QRegularExpression &regex = levels.at(level);
            if (!regex.isValid())
                continue;
            const QRegularExpressionMatch match = regex.match(names.at(level));
            if (!match.hasMatch())
                continue;
            // Group 0, the whole match, is left out. A group that took no part in the match still
            // adds an empty string, so the groups after it keep their columns.
            for (int group = 1; group <= regex.captureCount(); ++group)
                parts.append(match.captured(group));
        }
        // A file without any match gets an empty row, because the row number has to remain the
        // file's index.
        results.append(parts);
    }
    return results;
}

// Applies one of the rules that work on names and a typed text. The automatic method yields an
// empty result here, as it needs the audio files themselves and is run by doSplit(). Only the
// format pattern fills columnTypes.
QList<QStringList> FileTaggerDialog::splitFileNames(SplitMethod method, const QString &text,
                                                    const QList<QStringList> &fileNames,
                                                    QList<TagItemType> *columnTypes)
{
    QList<QStringList> results;
    switch (method) {
    case SplitByCharacters:
        results = splitNames(fileNames, characterClassPattern(text));
        break;
    case SplitByRegularExpression:
        results = splitNames(fileNames, text);
        break;
    case SplitByFormatPattern:
        results = matchPieces(fileNames, formatPatternPieces(text, columnTypes));
        break;
    case SplitByRegularExpressionPattern:
        results = matchPieces(fileNames, regularExpressionPatternPieces(text));
        break;
    case SplitAutomatically:
        break;
    }
    // Splitting "A - B" at the hyphen leaves "A " and " B", hence the trimming. Parts that become
    // empty are kept, so no column moves.
    for (QStringList &parts : results) {
        for (QString &part : parts)
            part = part.trimmed();
    }
    return results;
}

// Wraps the files for the identification code, lets it group them and find segments, and copies
// the segments' texts out. All files are analyzed together, and the result has one row per file in
// the given order.
QList<QStringList> FileTaggerDialog::automaticSplit(const QList<const AudioFile *> &audioFiles)
{
    // Owns every identification object of this run.
    QObject owner;
    QList<IdAudioFile *> files;
    files.reserve(audioFiles.size());
    for (const AudioFile *file : audioFiles)
        files.append(new IdAudioFile(file, &owner));
    const QList<IdGroup *> groups = IdGroupingHandler::findGroups(files, &owner);
    IdSegmentHandler::findSegments(files, groups);
    QList<QStringList> results;
    results.reserve(files.size());
    for (const IdAudioFile *file : qAsConst(files)) {
        QStringList parts;
        // A segment without a string or list is reported as Artist, a type that neither loop below
        // picks up, so it is left out.
        const auto stringType = [](const IdSegment *segment) {
            const IdStringList *list = segment->string() ? segment->string()->parentStringList() : nullptr;
            return list ? list->stringType() : IdStringType::Artist;
        };
        // Two passes put folder parts in front of file name parts however the segments are mixed.
        // Prepending also reverses the folder segments: F1 and F2 with the name segments N1 and N2
        // give F2, F1, N1, N2.
        for (const IdSegment *segment : file->segments()) {
            if (stringType(segment) == IdStringType::FolderNames)
                parts.prepend(IdStringHandler::trimSectionDelimiters(segment->stringData()));
        }
        for (const IdSegment *segment : file->segments()) {
            if (stringType(segment) == IdStringType::FileName)
                parts.append(IdStringHandler::trimSectionDelimiters(segment->stringData()));
        }
        results.append(parts);
    }
    return results;
}

// Makes sure that each split part has a paint entry, with -1 for unpainted: the row {2} with three
// parts becomes {2, -1, -1}. Rows are not shortened, so the paint survives while another rule
// yields fewer parts. Call it after each split, before cells are looked up.
void FileTaggerDialog::growPaintedCells(QList<QList<int>> &paintedCells, const QList<QStringList> &splitResults)
{
    for (int file = 0; file < splitResults.size(); ++file) {
        if (paintedCells.size() <= file)
            paintedCells.append(QList<int>());
        QList<int> &cells = paintedCells[file];
        while (cells.size() < splitResults.at(file).size())
            cells.append(-1);
    }
}

QColor FileTaggerDialog::textColor(const QColor &background)
{
    // Weighted brightness of the background, from 0 to 255000, with the limit just above the
    // middle. Pure red gives 76245 and gets white text, pure yellow gives 225930 and gets black.
    const int weight = 299 * background.red() + 587 * background.green() + 114 * background.blue();
    return weight >= 127501 ? QColor(Qt::black) : QColor(Qt::white);
}

QList<ModelDataType> FileTaggerDialog::tagFieldDataTypes()
{
    return ModelDataType::byTypeCategories({ModelDataTypeCategory::TagField});
}

// The dialog's split and its table.

FileTaggerDialog::SplitMethod FileTaggerDialog::splitMethod() const
{
    // The button's position in the list is the method's value, as set up in createSplitGroup().
    for (int method = SplitAutomatically; method <= SplitByRegularExpressionPattern; ++method) {
        if (_splitRadioButtons.at(method)->isChecked())
            return static_cast<SplitMethod>(method);
    }
    return SplitAutomatically;
}

bool FileTaggerDialog::isAdvancedInterpretation() const
{
    return _advancedRadioButton->isChecked();
}

// Runs the identification only once. A result has one row per file and the file list stays the
// same after construction, so equal sizes mean that the cache is filled; with no files there is
// nothing to do. The counter goes up only on real runs.
void FileTaggerDialog::splitAutomatically()
{
    if (_automaticSplitResults.size() == _audioFiles.size())
        return;
    _automaticSplitResults = automaticSplit(_audioFiles);
    ++_automaticSplitRuns;
}

// Recomputes the parts and the column count, then extends the column interpretations and paint
// entries to cover them. Neither is cut back when there are fewer columns, so the user's choices
// return when the columns do.
void FileTaggerDialog::doSplit()
{
    _splitResults.clear();
    const SplitMethod method = splitMethod();
    if (method == SplitAutomatically) {
        splitAutomatically();
        // The trimming below works on this copy and leaves the cached result as it was.
        _splitResults = _automaticSplitResults;
        for (QStringList &parts : _splitResults) {
            for (QString &part : parts)
                part = part.trimmed();
        }
    } else {
        QList<TagItemType> columnTypes;
        _splitResults = splitFileNames(method, _splitLineEdits.at(method)->text(), _fileNames, &columnTypes);
        // The variables of a format pattern name the columns' tag fields.
        for (int k = 0; k < columnTypes.size(); ++k) {
            if (k < _columnInterpretations.size()) {
                ColumnInterpretation &interpretation = _columnInterpretations[k];
                interpretation.type = static_cast<int>(columnTypes.at(k));
                // Does not come back as a user's choice, because the slot listens to activated,
                // which is sent on user interaction only.
                interpretation.comboBox->setCurrentDataType(ModelDataType(columnTypes.at(k)));
            } else {
                // Here k equals the list's size, so the new entry lands at position k. This can
                // give more entries than there are columns, for instance when no file matches the
                // pattern.
                addColumnInterpretation(columnTypes.at(k));
            }
        }
    }
    // The longest row decides; shorter rows simply lack the last columns, and readers of a row
    // have to check its own size.
    _columnCount = 0;
    for (const QStringList &parts : qAsConst(_splitResults))
        _columnCount = qMax(_columnCount, parts.size());
    while (_columnInterpretations.size() < _columnCount)
        addColumnInterpretation(static_cast<TagItemType>(noInterpretation));
    growPaintedCells(_paintedCells, _splitResults);
}

// Appends the label and combo box for the next column. The label shows row + 1, the same number as
// the table header, where column 0 holds the file name. Whether the pair is visible is decided
// later by updateResultInterpretation().
void FileTaggerDialog::addColumnInterpretation(TagItemType type)
{
    const int row = _columnInterpretations.size();
    QWidget *page = _interpretationStack->widget(0);
    ColumnInterpretation interpretation;
    interpretation.type = static_cast<int>(type);
    interpretation.label = new QLabel(UiString(0x4c5677eb_msg).arg(row + 1).toString(true), page);
    interpretation.comboBox = new ModelDataTypeComboBox(tagFieldDataTypes(), DataTypeModelFlag::EmptyItem, page);
    interpretation.comboBox->setFrame(false);
    interpretation.comboBox->setCurrentDataType(ModelDataType(type));
    connect(interpretation.comboBox, QOverload<int>::of(&QComboBox::activated), this,
            &FileTaggerDialog::onInterpretationComboBoxChanged);
    _interpretationGrid->addWidget(interpretation.label, row, 0);
    _interpretationGrid->addWidget(interpretation.comboBox, row, 1);
    _columnInterpretations.append(interpretation);
}

// Brings everything in line with the chosen rule, and the order matters. doSplit() supplies the
// column count for the interpretation page and the table size; updateResultInterpretation() may
// switch from advanced to simple, which headers and cells depend on; the table gets its size
// before items are set in it.
void FileTaggerDialog::updateGui()
{
    const SplitMethod method = splitMethod();
    for (int i = SplitByCharacters; i <= SplitByRegularExpressionPattern; ++i)
        _splitLineEdits.at(i)->setEnabled(i == method);
    doSplit();
    updateResultInterpretation();
    _previewTable->setRowCount(_splitResults.size());
    // One more than the split columns, for the file name in column 0.
    _previewTable->setColumnCount(_columnCount + 1);
    updatePreviewTableHeaders();
    updatePreviewTableCells();
    const CommonDialogPage::InputStatus status = inputStatus();
    setUserNotifications(status.notifications);
    setInputValid(status.valid);
    updateDialogButtons();
}

void FileTaggerDialog::updateResultInterpretation()
{
    const bool formatPattern = splitMethod() == SplitByFormatPattern;
    _advancedRadioButton->setEnabled(!formatPattern);
    // The pattern's variables name the columns' tag fields.
    if (formatPattern)
        _simpleRadioButton->setChecked(true);
    // Read only now, after a format pattern may have forced the simple mode.
    const bool advanced = isAdvancedInterpretation();
    if (!advanced) {
        // Rows beyond the current column count are hidden, not deleted, and keep their chosen
        // field for a later split.
        for (int row = 0; row < _columnInterpretations.size(); ++row) {
            const ColumnInterpretation &interpretation = _columnInterpretations.at(row);
            const bool shown = row < _columnCount;
            interpretation.label->setVisible(shown);
            interpretation.comboBox->setVisible(shown);
            interpretation.comboBox->setEnabled(!formatPattern);
        }
    }
    _interpretationStack->setCurrentIndex(advanced ? 1 : 0);
    // The stack takes the size of the page shown.
    for (int page = 0; page < _interpretationStack->count(); ++page) {
        const QSizePolicy::Policy policy =
            page == _interpretationStack->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        _interpretationStack->widget(page)->setSizePolicy(policy, policy);
    }
}

// Stores the choice of the combo box that sent the signal. Only the headers are refreshed, since
// in simple mode the cells look the same for any field.
void FileTaggerDialog::onInterpretationComboBoxChanged()
{
    auto *comboBox = qobject_cast<ModelDataTypeComboBox *>(sender());
    int row = -1;
    for (int i = 0; i < _columnInterpretations.size(); ++i) {
        if (_columnInterpretations.at(i).comboBox == comboBox)
            row = i;
    }
    if (row < 0)
        return;
    const ModelDataType dataType = comboBox->currentDataType();
    if (dataType.category() == ModelDataTypeCategory::TagField) {
        _columnInterpretations[row].type = dataType.type();
        // One tag field fills one column at most.
        for (int i = 0; i < _columnInterpretations.size(); ++i) {
            ColumnInterpretation &other = _columnInterpretations[i];
            if (i != row && other.type == dataType.type()) {
                other.type = noInterpretation;
                other.comboBox->setCurrentModelIndex(QModelIndex());
            }
        }
    } else {
        // The empty item has no tag field, so the column is no longer written by accept().
        _columnInterpretations[row].type = noInterpretation;
    }
    updatePreviewTableHeaders();
}

// Titles each column with its tag field in simple mode, or with its number when it has none or
// cells are painted individually. Column c belongs to interpretation c - 1.
void FileTaggerDialog::updatePreviewTableHeaders()
{
    const bool simple = !isAdvancedInterpretation();
    for (int column = 0; column < _previewTable->columnCount(); ++column) {
        auto *item = new QTableWidgetItem;
        const int type = column >= 1 && column - 1 < _columnInterpretations.size()
                             ? _columnInterpretations.at(column - 1).type
                             : noInterpretation;
        if (column == 0) {
            item->setText(UiString::capitalized(toUiString(FileAttributeType::FileName)));
        } else if (simple && type != noInterpretation) {
            item->setText(UiString::capitalized(toUiString(static_cast<TagItemType>(type))));
            QFont font = item->font();
            font.setWeight(75);
            item->setFont(font);
        } else {
            item->setText(UiString(0x4c5677eb_msg).arg(column).toString(true));
        }
        // The table takes ownership and deletes the item it had for this column.
        _previewTable->setHorizontalHeaderItem(column, item);
    }
    // A chosen field name, in bold, is often wider than the column made for the split parts.
    LayoutUtil::resizeColumnsToContents(_previewTable);
}

// Rebuilds the cells from the split results and, in advanced mode, paints them from _paintedCells.
// The new items start unpainted, so the colors vanish in simple mode while the stored painting
// remains.
void FileTaggerDialog::updatePreviewTableCells()
{
    const bool advanced = isAdvancedInterpretation();
    for (int row = 0; row < _splitResults.size(); ++row) {
        // Created only once, because a row stands for the same file as long as the dialog lives.
        if (!_previewTable->item(row, 0))
            _previewTable->setItem(
                row, 0, new QTableWidgetItem(FileSystem::fileName(_audioFiles.at(row)->stream()->name())));
        const QStringList &parts = _splitResults.at(row);
        for (int column = 1; column < _previewTable->columnCount(); ++column) {
            const int part = column - 1;
            if (part >= parts.size()) {
                // Removes the text a former split left here. takeItem() passes ownership to the
                // caller, and deleting its null result for an empty cell does nothing.
                delete _previewTable->takeItem(row, column);
                continue;
            }
            auto *item = new QTableWidgetItem(parts.at(part));
            // Both indexes exist because doSplit() has called growPaintedCells() for these
            // results.
            const int paintItem = _paintedCells.at(row).at(part);
            if (advanced && paintItem >= 0)
                paintCell(item, paintItem);
            _previewTable->setItem(row, column, item);
        }
    }
    LayoutUtil::resizeColumnsToContents(_previewTable);
}

// Collects hints for the chosen rule and rejects the input only for an invalid regular expression.
// Typed separator characters are not checked, since they are escaped before use.
CommonDialogPage::InputStatus FileTaggerDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    const SplitMethod method = splitMethod();
    const QString separator = FileSystem::nativeSeparator().toString();
    const auto invalidRegex = [&status](const QString &text) {
        if (!fileTaggerRegex(text).isValid())
            status.notifications.append(UserNotification(MessageType::Error, fileTaggerText(0xac75c4fc_msg)));
    };
    switch (method) {
    case SplitAutomatically:
    case SplitByCharacters:
        break;
    case SplitByFormatPattern:
        status.notifications.append(
            UserNotification(MessageType::Info, UiString(0xcbe5bc07_msg).arg(separator).toString(true)));
        break;
    case SplitByRegularExpression:
        invalidRegex(_splitLineEdits.at(method)->text());
        break;
    case SplitByRegularExpressionPattern:
        status.notifications.append(UserNotification(
            MessageType::Info,
            UiString(0xcbe5bc07_msg)
                .arg(separator == QLatin1String("\\") ? QStringLiteral("\\\\") : separator)
                .toString(true)));
        status.notifications.append(UserNotification(MessageType::Info, fileTaggerText(0x12cd1a04_msg)));
        // Checks the text as a whole. A piece that is invalid on its own is passed over by
        // matchPieces().
        invalidRegex(_splitLineEdits.at(method)->text());
        break;
    }
    if (isAdvancedInterpretation())
        status.notifications.append(UserNotification(MessageType::Info, fileTaggerText(0xd7e86f1b_msg)));
    for (const UserNotification &notification : qAsConst(status.notifications)) {
        if (notification.type == MessageType::Error)
            status.valid = false;
    }
    return status;
}

// Writes the parts of the last split into new tags and queues the change. The field comes from the
// column in simple mode and from the cell's paint item in advanced mode; parts with neither are
// not written.
void FileTaggerDialog::accept()
{
    // Closed before the tags are built.
    QDialog::accept();
    AppMainWindow *window = AppMainWindow::instance();
    // Owns the operation until the queue takes it.
    QObject owner;
    auto *operation = new ModelUpdateOperation(window->selection(), &owner);
    operation->setSelectModifiedSelection(true);
    const bool advanced = isAdvancedInterpretation();
    for (int file = 0; file < _audioFiles.size(); ++file) {
        AudioTag *tag = operation->newAudioTag(_audioFiles.at(file));
        const QStringList &parts = _splitResults.at(file);
        // Both limits are needed: a file may have fewer parts than the widest row, and the column
        // count is what the interpretations are sure to cover.
        for (int column = 0; column < _columnCount && column < parts.size(); ++column) {
            int type = noInterpretation;
            if (!advanced) {
                type = _columnInterpretations.at(column).type;
            } else {
                const int paintItem = _paintedCells.at(file).at(column);
                if (paintItem >= 0)
                    type = static_cast<int>(_paintItems.at(paintItem).type);
            }
            // Left to right: a later cell of the same field replaces an earlier one.
            if (type != noInterpretation)
                tag->setTagValue(static_cast<TagItemType>(type), parts.at(column), 0);
        }
    }
    // Without a modified file nothing is queued, and the operation is destroyed together with its
    // owner.
    if (operation->modifiedSelection().isEmpty())
        return;
    window->operationQueue()->apply(operation);
}

// The painted interpretation.

QString FileTaggerDialog::paintStyleSheet(const PaintItem &item)
{
    return QStringLiteral("QRadioButton { color: %1; background-color: %2; }")
        .arg(item.textColor.name(), item.backgroundColor.name());
}

// Adds a field that cells can be painted with: its radio button in the item's colors and a button
// to change the color. _paintedCells stores positions in _paintItems, so items may only be
// appended; removing or reordering them would give painted cells another field.
void FileTaggerDialog::addPaintItem(TagItemType type, const QColor &backgroundColor)
{
    PaintItem item;
    item.type = type;
    item.backgroundColor = backgroundColor;
    item.textColor = textColor(backgroundColor);
    QWidget *page = _erasingRadioButton->parentWidget();
    const QString name = UiString::capitalized(toUiString(type));
    item.radioButton = new QRadioButton(name, page);
    item.radioButton->setStyleSheet(paintStyleSheet(item));
    _paintButtonGroup->addButton(item.radioButton);
    // The check for an empty grid is needed because QGridLayout reports one row even then.
    const int row = _paintGrid->count() == 0 ? 0 : _paintGrid->rowCount();
    _paintGrid->addWidget(item.radioButton, row, 0);
    auto *box = new QHBoxLayout;
    item.colorButton = new QToolButton(page);
    item.colorButton->setIcon(IconProvider::icon("color"));
    item.colorButton->setToolTip(UiString(0x4a50530c_msg).arg(toUiString(type)).toString(true));
    connect(item.colorButton, &QToolButton::clicked, this, &FileTaggerDialog::onColorButtonClicked);
    box->addWidget(item.colorButton);
    _paintGrid->addLayout(box, row, 1);
    _paintItems.append(item);
}

// Takes the first basic color that no paint item uses at the moment, including colors picked by
// the user. When all are in use it falls back to a random one, which is opaque because fromRgb()
// ignores the alpha bits.
QColor FileTaggerDialog::nextPaintColor() const
{
    for (const QColor &color : ColorUtil::basicColors()) {
        const bool taken = std::any_of(_paintItems.cbegin(), _paintItems.cend(),
                                       [&color](const PaintItem &item) { return item.backgroundColor == color; });
        if (!taken)
            return color;
    }
    return QColor::fromRgb(static_cast<QRgb>(QRandomGenerator64::global()->generate()));
}

// Lets the user check further tag fields and adds a paint item for each. The table needs no
// refresh, as no cell can be painted with a new item yet.
void FileTaggerDialog::onAddButtonClicked()
{
    auto *dialog = new CommonDialog(this);
    dialog->setWindowIcon(IconProvider::icon("add"));
    dialog->setWindowTitle(fileTaggerText(0xf066d711_msg));
    auto *view = new ModelDataTypeTreeView(ModelDataTypeTreeViewFlag::CheckableItems, DataTypeModelFlags());
    view->setHeaderHidden(true);
    view->setUniformRowHeights(true);
    view->setMinimumSize(500, 500);
    // Only tag fields without a paint item.
    QList<ModelDataType> dataTypes = tagFieldDataTypes();
    // Keeps each field to a single paint item, so one field does not appear with two colors.
    for (const PaintItem &item : qAsConst(_paintItems))
        dataTypes.removeOne(ModelDataType(item.type));
    view->setDataTypes(dataTypes);
    dialog->setDialogWidget(view);
    if (ModalUtil::exec(dialog, 0xf066d711_msg) == QDialog::Accepted) {
        for (const ModelDataType &dataType : view->selectedDataTypes())
            addPaintItem(static_cast<TagItemType>(dataType.type()), nextPaintColor());
    }
    delete dialog;
}

void FileTaggerDialog::onColorButtonClicked()
{
    const QObject *button = sender();
    for (PaintItem &item : _paintItems) {
        if (item.colorButton != button)
            continue;
        const QColor color = ModalUtil::getColor(item.backgroundColor, this, 0x4a50530c_msg, QString());
        // An invalid color, which is how Qt's color dialog reports a cancel, leaves the item as it
        // is.
        if (!color.isValid())
            return;
        item.backgroundColor = color;
        item.textColor = textColor(color);
        item.radioButton->setStyleSheet(paintStyleSheet(item));
        // The cells remember the item and not its color, so a rebuild shows the new color wherever
        // the item was used.
        updatePreviewTableCells();
        return;
    }
}

// Changes only the look of the cell; recording the choice in _paintedCells is up to the caller. A
// negative item removes the paint.
void FileTaggerDialog::paintCell(QTableWidgetItem *item, int paintItem) const
{
    if (paintItem < 0) {
        // An untouched item supplies the unset values, so the cell returns to the table's own
        // colors instead of getting a fixed white or black.
        const QTableWidgetItem fresh;
        item->setToolTip(QString());
        item->setData(Qt::BackgroundRole, fresh.data(Qt::BackgroundRole));
        item->setData(Qt::ForegroundRole, fresh.data(Qt::ForegroundRole));
        return;
    }
    const PaintItem &paint = _paintItems.at(paintItem);
    item->setToolTip(UiString::capitalized(toUiString(paint.type)));
    item->setBackground(QBrush(paint.backgroundColor, Qt::SolidPattern));
    item->setForeground(QBrush(paint.textColor, Qt::SolidPattern));
}

// Applies the checked paint item, or the eraser, to one cell and records it for accept(). Null is
// accepted, as it stands for a missing cell in a short row or a pointer beside the cells. The file
// name column is not paintable.
void FileTaggerDialog::updateAdvancedInterpretationForItem(QTableWidgetItem *item)
{
    if (!item || item->column() == 0)
        return;
    int index = -1;
    for (int i = 0; i < _paintItems.size(); ++i) {
        if (_paintItems.at(i).radioButton->isChecked()) {
            index = i;
            break;
        }
    }
    // Index -1 means erasing only if the eraser is really checked; with no button checked the cell
    // stays unchanged.
    if (index < 0 && !_erasingRadioButton->isChecked())
        return;
    paintCell(item, index);
    const int row = item->row();
    const int part = item->column() - 1;
    // Recorded by file and part, so the painting outlives the table item, which is replaced at
    // each refresh.
    if (row < _paintedCells.size() && part < _paintedCells.at(row).size())
        _paintedCells[row][part] = index;
}

// Paints or erases a whole column with one click. Rows without this part and the file name column
// are skipped by the called method.
void FileTaggerDialog::onSectionClicked(int index)
{
    if (!isAdvancedInterpretation())
        return;
    for (int row = 0; row < _previewTable->rowCount(); ++row)
        updateAdvancedInterpretationForItem(_previewTable->item(row, index));
}

// Shows the brush over paintable places and paints cells on a press or while dragging with the
// left button. Move events of the header are consumed here after being forwarded once; events of
// the table's viewport are looked at and then passed on.
bool FileTaggerDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The event sent on below runs through this filter again; the flag lets it reach the header
    // and prevents endless recursion.
    if (_forwardingEvent)
        return QDialog::eventFilter(watched, event);
    QHeaderView *header = _previewTable ? _previewTable->horizontalHeader() : nullptr;
    if (header && watched == header->viewport() && event->type() == QEvent::MouseMove) {
        const auto *mouseEvent = static_cast<QMouseEvent *>(event);
        // Clears the mark left by the brush, so that a cursor found set after forwarding is one
        // the header has placed itself.
        if (header->cursor().shape() == Qt::BitmapCursor)
            header->setAttribute(Qt::WA_SetCursor, false);
        // The header places its resize cursor near a section edge.
        _forwardingEvent = true;
        QCoreApplication::sendEvent(header->viewport(), event);
        _forwardingEvent = false;
        // The header shows its resize cursor, which takes precedence over the brush. Returning
        // true is right because the header has already received the event.
        if (header->testAttribute(Qt::WA_SetCursor))
            return true;
        // columnAt() gives -1 beyond the last column, so this test excludes both that area and the
        // file name column.
        if (isAdvancedInterpretation() && _previewTable->columnAt(mouseEvent->pos().x()) >= 1) {
            if (header->cursor().shape() == Qt::BitmapCursor)
                header->setAttribute(Qt::WA_SetCursor, true);
            else
                header->setCursor(_brushCursor);
        } else {
            header->unsetCursor();
        }
        return true;
    }
    if (_previewTable && watched == _previewTable->viewport()
        && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        const auto *mouseEvent = static_cast<QMouseEvent *>(event);
        QTableWidgetItem *item = _previewTable->itemAt(mouseEvent->pos());
        const bool advanced = isAdvancedInterpretation();
        if (event->type() == QEvent::MouseMove) {
            QWidget *viewport = _previewTable->viewport();
            const bool paintable = advanced && item && item->column() >= 1;
            const bool hasCursor = viewport->testAttribute(Qt::WA_SetCursor);
            // The cursor is touched only when the pointer enters or leaves the paintable cells,
            // not on every move.
            if (paintable && !hasCursor)
                viewport->setCursor(_brushCursor);
            else if (!paintable && hasCursor)
                viewport->unsetCursor();
        }
        // buttons() is used because a move event has no button of its own; the held buttons let a
        // drag paint each cell it crosses.
        if (advanced && mouseEvent->buttons().testFlag(Qt::LeftButton))
            updateAdvancedInterpretationForItem(item);
    }
    return QDialog::eventFilter(watched, event);
}
