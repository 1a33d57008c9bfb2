#pragma once

#include <QList>
#include <QListWidget>

class MusicLibrary;

// The stored music libraries, one row each in id order, the default one marked. The libraries
// belong to the registry, not to the list.
class LibraryListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit LibraryListWidget(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // Rebuilds the rows from the registry; the library that was current stays current, else the
    // first row becomes current.
    void refreshMusicLibraries();
    // A library that is not listed changes nothing.
    void setSelectedLibrary(MusicLibrary *library);
    // Null when no row is current.
    MusicLibrary *selectedLibrary() const;
    const QList<MusicLibrary *> &libraries() const { return _libraries; }

private:
    QList<MusicLibrary *> _libraries;
};
