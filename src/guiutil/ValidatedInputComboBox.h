#pragma once

#include "guiutil/ExtComboBox.h"

#include <QPair>
#include <QVariant>
#include <QVector>

// An editable combo box whose typed text is matched back to one of its entries when focus leaves
// it: an entry's text, ignoring case, selects that entry; an empty text selects none; any other
// text keeps the previous choice.
class ValidatedInputComboBox : public ExtComboBox
{
    Q_OBJECT

public:
    explicit ValidatedInputComboBox(QWidget *parent = nullptr);

    // The entry the typed text stands for; -1 for an empty text.
    int validatedIndex() const;

    // The user data of the entry at validatedIndex() as T; T's zero when there is none or it does
    // not convert.
    template <typename T>
    T validatedData() const
    {
        QVariant data = itemData(validatedIndex(), Qt::UserRole);
        const int type = qMetaTypeId<T>();
        if (data.userType() == type || data.convert(type))
            return data.value<T>();
        return T();
    }

protected:
    using NamedValues = QVector<QPair<QString, int>>;
    // The enumeration values first to last under their names, sorted by name; of two values of one
    // name the later one wins. Subclasses keep the list once per process (Static::constant).
    static NamedValues sortedByName(int first, int last, QString (*nameOf)(int));
    void addNamedValues(const NamedValues &values);

private slots:
    void onFocusChanged(QWidget *old, QWidget *now);
};
