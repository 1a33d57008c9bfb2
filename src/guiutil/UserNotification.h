#pragma once

#include "coreutil/MessageType.h"

#include <QString>

// One entry of a dialog's notification area: what is wrong with (or worth knowing about) the input.
class UserNotification
{
public:
    UserNotification(MessageType type, const QString &text) : type(type), text(text) {}

    // A paragraph with the type's icon and the text; a plain text is HTML-escaped, rich text kept.
    QString toRichText() const;

    MessageType type;
    QString text;
};
