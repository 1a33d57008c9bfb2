#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

#include <QList>

// The base of the pages of one tag format's or container's write options. One table says which
// rows each page has and which key each row edits; the rows come in a few kinds shared between the
// pages (padding sizes, ID3 version and text encoding, switches, the album cover storage format).
// GUI thread only.
class TaggingOptionsSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    enum class Format { Id3v1, Id3v2, Vorbis, Flac, Speex, Asf, Mp4, Riff, Aiff };
    enum class RowKind {
        PreferredPaddingSize,
        MaximumPaddingSize,
        Id3Version,
        Id3v2TextEncoding,
        Id3v1TextEncoding,
        Unsynchronization,
        ItunesFormat,
        CountsSeparately,
        CoverArtType,
    };
    struct Row
    {
        RowKind kind;
        // The key below the page's prefix.
        const QString *keyName;
    };

    // The rows of a format's page, in order.
    static QList<Row> rows(Format format);
    // The page's title.
    static QString title(Format format);
    // What a description's "%1" names on the page; empty when no row of the page has one.
    static QString descriptionFill(Format format);

    Format format() const { return _format; }

protected:
    TaggingOptionsSettingsPage(Format format, const QString &settingsKeyPrefix, QWidget *parent);

    void createSettingWidgets() override;

private:
    const Format _format;
};
