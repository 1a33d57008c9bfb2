#pragma once

#include <QMetaType>
#include <QString>

// An artist name split into a fixed part and a floating part (a leading or trailing article, or a
// first name) so that "The Lanterns" and "Lanterns, The", or "Ada Quill" and "Quill, Ada", compare
// equal and can be written plain or sortable. Carried in QVariant identification results.
class IdArtistName
{
public:
    IdArtistName() = default;

    const QString &floatingPart() const { return _floatingPart; }
    const QString &fixedPart() const { return _fixedPart; }

    // Plain "The Lanterns", or sortable "Lanterns, The"; the fixed part alone without a floating part.
    QString name(bool sortable) const;
    // The key under which the forms of one name meet: the letters and numbers, lower-cased, of the
    // floating part (left out when it is an article) and the fixed part.
    QString indexName() const;

    // Parses a complete name: a comma form or a leading article splits it; any other text is the
    // fixed part as it stands.
    void setName(const QString &text);
    // A new floating part; when there is none yet, one found at the start or behind a comma of the
    // fixed part is taken out of it.
    void setFloatingPart(const QString &part);
    // A new fixed part; when there is no floating part and the new one is another name, the rest of
    // the current fixed part around it becomes the floating part.
    void setFixedPart(const QString &part);

    bool operator==(const IdArtistName &other) const
    {
        return _floatingPart == other._floatingPart && _fixedPart == other._fixedPart;
    }
    bool operator!=(const IdArtistName &other) const { return !(*this == other); }

    // Registers the meta type "IdArtistName" with its equality, so that QVariants holding names
    // compare by their parts. Done at start-up; harmless to repeat.
    static void registerMetaType();

private:
    QString _floatingPart;
    QString _fixedPart;
};

Q_DECLARE_METATYPE(IdArtistName)
