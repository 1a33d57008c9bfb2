/*
 * Lists the registry's libraries by name and translates between rows and library pointers. Row n
 * always belongs to entry n of _libraries, which the refresh replaces along with the rows;
 * selecting and reading the selection both depend on that match.
 */
#include "app/widgets/LibraryListWidget.h"

#include "app/library/MusicLibrary.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"

LibraryListWidget::LibraryListWidget(QWidget *parent) : QListWidget(parent)
{
    setIconSize(IconProvider::defaultIconSize());
    refreshMusicLibraries();
}

QSize LibraryListWidget::sizeHint() const
{
    return QSize(800, 400);
}

void LibraryListWidget::refreshMusicLibraries()
{
    // Compared by address only: the remembered library may be gone from the registry.
    const MusicLibrary *remembered = selectedLibrary();
    const QMap<int, MusicLibrary *> &map = MusicLibrary::libraryMap();
    // The default is looked up by its stored id. An id that is no longer in the map gives null,
    // and then no row is marked.
    const MusicLibrary *defaultLibrary =
        Settings::count(MusicLibrary::librariesDefaultLibrarySetting) > 0
            ? map.value(Settings::intValue(MusicLibrary::librariesDefaultLibrarySetting), nullptr)
            : nullptr;
    clear();
    _libraries = map.values();
    for (const MusicLibrary *library : qAsConst(_libraries)) {
        QString text = library->name();
        if (library == defaultLibrary)
            text += QLatin1Char(' ') + UiString(0x908fc98d_msg).toString(false);
        addItem(new QListWidgetItem(IconProvider::icon("folder"), text));
    }
    // The cast only satisfies indexOf(), which compares pointers. A null or vanished library gives
    // -1 and the first row is taken.
    const int row = _libraries.indexOf(const_cast<MusicLibrary *>(remembered));
    if (row >= 0)
        setCurrentRow(row);
    else if (!_libraries.isEmpty())
        setCurrentRow(0);
}

void LibraryListWidget::setSelectedLibrary(MusicLibrary *library)
{
    const int row = _libraries.indexOf(library);
    if (row >= 0)
        setCurrentRow(row);
}

MusicLibrary *LibraryListWidget::selectedLibrary() const
{
    const int row = currentRow();
    // The bounds cover row -1 as well as moments in a rebuild when rows and _libraries differ in
    // number.
    return row >= 0 && row < _libraries.size() ? _libraries.at(row) : nullptr;
}
