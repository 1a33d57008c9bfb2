#pragma once

#include "tagutil/TagItem.h"

#include <QList>

// The people involved in a recording with their roles (ID3v2 TMCL, TIPL and IPLS; the PERFORMER fields
// of APE and Vorbis comments).
class InvolvedPeopleListTagItem final : public TagItem
{
public:
    // One credit. A musician credit names an instrument or voice as role; any other involvement
    // (producer, engineer, ...) is no musician credit.
    struct InvolvedPerson
    {
        InvolvedPerson() = default;
        InvolvedPerson(bool musicianCredit, const QString &name, const QString &role)
            : musicianCredit(musicianCredit), name(name), role(role)
        {
        }
        bool operator==(const InvolvedPerson &other) const
        {
            return musicianCredit == other.musicianCredit && name == other.name && role == other.role;
        }
        bool operator!=(const InvolvedPerson &other) const { return !(*this == other); }

        bool musicianCredit = false;
        QString name;
        QString role;
    };

    explicit InvolvedPeopleListTagItem(QObject *parent = nullptr);
    InvolvedPeopleListTagItem(const QList<InvolvedPerson> &people, QObject *parent = nullptr);

    const QList<InvolvedPerson> &people() const { return _people; }
    void setPeople(const QList<InvolvedPerson> &people) { _people = people; }

    // A performer credit written as a name followed by the role in parentheses ("Jane Doe (violin)");
    // always a musician credit. A text with nested or unbalanced parentheses at its end is all name.
    static InvolvedPerson parsePerformer(const QString &text);

    TagItem *clone(QObject *parent) const override;
    // Same entries in the same order.
    bool isEqual(const TagItem *other) const override;
    uint equalityHash() const override;
    // No entries.
    bool isEmpty() const override;
    bool hasStringRepresentation() const override;
    // "role: name" for every entry with a name and a role, joined by ", ", whatever the format.
    QString toString(const QString &format) const override;
    TagItemType type() const override { return TagItemType::InvolvedPeopleList; }

private:
    QList<InvolvedPerson> _people;
};
