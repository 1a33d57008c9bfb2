// The enumerations of the online database records, the one place they are kept.
#pragma once

#include "coreutil/MessageId.h"

#include <QList>
#include <QPair>
#include <QString>

class UiString;

// The release status of a release or release group. The database's own numbers, gaps included.
enum class DbAlbumStatus : int {
    Other = 0,
    Official = 1,
    Promotion = 2,
    Bootleg = 3,
    PseudoRelease = 4,
};

constexpr int dbAlbumStatusCount = 5;

// X(value, enumerator, display name id); the English text follows as a comment.
#define QUAVERO_DB_ALBUM_STATUS(X) \
    X(0, Other, 0xad43614c_msg) /* "other" */ \
    X(1, Official, 0xe48b2b4c_msg) /* "official" */ \
    X(2, Promotion, 0xe3b7a31b_msg) /* "promotion" */ \
    X(3, Bootleg, 0xe91e81d7_msg) /* "bootleg" */ \
    X(4, PseudoRelease, 0x832ca752_msg) /* "pseudo-release" */

// The display name; an empty text for a number the database does not list.
UiString toUiString(DbAlbumStatus value);

// The words release status tags store, as the metadata service writes them, each with the display
// name of its status (as the lists show it): (name, word), in the order the lists offer them.
QList<QPair<QString, QString>> releaseStatusTagWords();
// The display name of a word a release status tag stores; the word itself when it names no status.
QString releaseStatusTagName(const QString &word);

// The primary type of a release group. The database's own numbers, gaps included.
enum class DbAlbumGroupType : int {
    Album = 1,
    Single = 2,
    Ep = 3,
    Other = 11,
    Broadcast = 12,
};

constexpr int dbAlbumGroupTypeCount = 5;

// X(value, enumerator, display name id); the English text follows as a comment.
#define QUAVERO_DB_ALBUM_GROUP_TYPE(X) \
    X(1, Album, 0x1a64148a_msg) /* "album" */ \
    X(2, Single, 0xad1a92b7_msg) /* "single" */ \
    X(3, Ep, 0xe90a2b21_msg) /* "EP" */ \
    X(11, Other, 0xad43614c_msg) /* "other" */ \
    X(12, Broadcast, 0x69f2fb84_msg) /* "broadcast" */

// The display name; an empty text for a number the database does not list.
UiString toUiString(DbAlbumGroupType value);

// The words release type tags store for the primary types, as the metadata service writes them,
// each with the display name of its type (as the lists show it): (name, word), in the order the
// lists offer them.
QList<QPair<QString, QString>> releaseTypeTagWords();
// The display name of a word a release type tag stores; the word itself when it names no type.
QString releaseTypeTagName(const QString &word);

// The secondary types of a release group: what kind of content it holds. The database's own numbers, gaps included.
enum class DbAlbumGroupContentType : int {
    Compilation = 1,
    Soundtrack = 2,
    SpokenWord = 3,
    Interview = 4,
    Audiobook = 5,
    Live = 6,
    Remix = 7,
    DjMix = 8,
    Mixtape = 9,
    Demo = 10,
    AudioDrama = 11,
};

constexpr int dbAlbumGroupContentTypeCount = 11;

// X(value, enumerator, display name id); the English text follows as a comment.
#define QUAVERO_DB_ALBUM_GROUP_CONTENT_TYPE(X) \
    X(1, Compilation, 0x1ec50ca1_msg) /* "compilation" */ \
    X(2, Soundtrack, 0x93467736_msg) /* "soundtrack" */ \
    X(3, SpokenWord, 0x75d6cc2d_msg) /* "spoken word" */ \
    X(4, Interview, 0x528ab414_msg) /* "interview" */ \
    X(5, Audiobook, 0xa181d5cd_msg) /* "audiobook" */ \
    X(6, Live, 0x0375f687_msg) /* "live" */ \
    X(7, Remix, 0xc88f64ed_msg) /* "remix" */ \
    X(8, DjMix, 0xb580949c_msg) /* "DJ-mix" */ \
    X(9, Mixtape, 0x04cd09db_msg) /* "mixtape" */ \
    X(10, Demo, 0xad6a7886_msg) /* "demo" */ \
    X(11, AudioDrama, 0x3b69ffc2_msg) /* "audio drama" */

// The display name; an empty text for a number the database does not list.
UiString toUiString(DbAlbumGroupContentType value);

// The physical or digital format of a medium. The database's own numbers, gaps included.
enum class DbMediumFormat : int {
    Cd = 1,
    Dvd = 2,
    SuperAudioCd = 3,
    DualDisc = 4,
    LaserDisc = 5,
    MiniDisc = 6,
    Cassette = 8,
    DigitalMedia = 12,
    Other = 13,
    BluRay = 20,
    VideoCassette = 21,
    VideoCd = 22,
    UsbDrive = 26,
    CdVideo = 41,
    SdCard = 62,
    PhonographRecord = 73,
};

constexpr int dbMediumFormatCount = 16;

// X(value, enumerator, display name id); the English text follows as a comment.
#define QUAVERO_DB_MEDIUM_FORMAT(X) \
    X(1, Cd, 0x0a5e9a79_msg) /* "CD" */ \
    X(2, Dvd, 0x6d552acb_msg) /* "DVD" */ \
    X(3, SuperAudioCd, 0x30295610_msg) /* "Super Audio CD" */ \
    X(4, DualDisc, 0xb5ff6a47_msg) /* "DualDisc" */ \
    X(5, LaserDisc, 0xdff006b7_msg) /* "LaserDisc" */ \
    X(6, MiniDisc, 0xbbde6ae0_msg) /* "MiniDisc" */ \
    X(8, Cassette, 0xfbe2e011_msg) /* "cassette" */ \
    X(12, DigitalMedia, 0xb568eb02_msg) /* "digital media" */ \
    X(13, Other, 0xad43614c_msg) /* "other" */ \
    X(20, BluRay, 0x199807f8_msg) /* "Blu-ray" */ \
    X(21, VideoCassette, 0x6bbd207a_msg) /* "Video cassette" */ \
    X(22, VideoCd, 0xaa80b9a7_msg) /* "Video CD" */ \
    X(26, UsbDrive, 0x16c4d640_msg) /* "USB drive" */ \
    X(41, CdVideo, 0x01765251_msg) /* "CD Video" */ \
    X(62, SdCard, 0x3399133f_msg) /* "SD card" */ \
    X(73, PhonographRecord, 0xda8fd654_msg) /* "Phonograph record" */

// The display name; an empty text for a number the database does not list.
UiString toUiString(DbMediumFormat value);
