/*
 * Holds a list of credits, compares and hashes it in order, and renders it as one line of text;
 * parsePerformer builds a single credit from a performer text.
 */
#include "tagutil/InvolvedPeopleListTagItem.h"

InvolvedPeopleListTagItem::InvolvedPeopleListTagItem(QObject *parent) : TagItem(parent) {}

InvolvedPeopleListTagItem::InvolvedPeopleListTagItem(const QList<InvolvedPerson> &people, QObject *parent)
    : TagItem(parent), _people(people)
{
}

InvolvedPeopleListTagItem::InvolvedPerson InvolvedPeopleListTagItem::parsePerformer(const QString &text)
{
    QString name = text.trimmed();
    QString role;
    const int open = name.lastIndexOf(QLatin1Char('('));
    // For "Jane Doe (violin)" open is 9 and the size 17, so inner is the 6 characters from index
    // 10, and the name is what precedes index 9, trimmed.
    if (open >= 0 && name.endsWith(QLatin1Char(')'))) {
        const QString inner = name.mid(open + 1, name.size() - open - 2);
        // "A (b (c))" gives the inner text "c)", whose parenthesis leaves the whole text as name
        // and the role empty.
        if (!inner.contains(QLatin1Char('(')) && !inner.contains(QLatin1Char(')'))) {
            role = inner.trimmed();
            name = name.left(open).trimmed();
        }
    }
    return InvolvedPerson(true, name, role);
}

TagItem *InvolvedPeopleListTagItem::clone(QObject *parent) const
{
    return new InvolvedPeopleListTagItem(_people, parent);
}

bool InvolvedPeopleListTagItem::isEqual(const TagItem *other) const
{
    const auto *item = asSameType<InvolvedPeopleListTagItem>(other);
    return item && item->_people == _people;
}

uint InvolvedPeopleListTagItem::equalityHash() const
{
    uint hash = qHash(type());
    for (const InvolvedPerson &person : _people)
        hash = qHash(person.role, qHash(person.name, qHash(int(person.musicianCredit), hash)));
    return hash;
}

bool InvolvedPeopleListTagItem::isEmpty() const
{
    // Counts entries, so a list of people without roles is not empty although toString gives no
    // text for it.
    return _people.isEmpty();
}

bool InvolvedPeopleListTagItem::hasStringRepresentation() const
{
    return true;
}

QString InvolvedPeopleListTagItem::toString(const QString &) const
{
    QString text;
    for (const InvolvedPerson &person : _people) {
        const QString name = person.name.trimmed();
        const QString role = person.role.trimmed();
        if (name.isEmpty() || role.isEmpty())
            continue;
        // Tests the text so far rather than the position, so skipped entries leave no stray
        // separator.
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        // Both arguments go in with one call, so a "%2" inside a role stays as it is.
        text += QStringLiteral("%1: %2").arg(role, name);
    }
    return text;
}
