#pragma once

#include "app/script/TsExpression.h"

#include <QString>

// A function call, $name(arguments): the node of the tag-script tree that holds the whole function
// library. Unknown names and wrong argument counts evaluate to an invalid value, never an error.
class TsFunction : public TsExpression
{
public:
    // One signature users are offered to pick: the bare name and the call with placeholder words.
    struct Signature
    {
        QString name;
        QString text;
    };

    // Every returned text is cut to this many UTF-16 units, so that nested repetitions cannot grow
    // without bound.
    static constexpr int maximumTextLength = 65536;

    TsFunction(const QString &name, const QList<TsExpression *> &arguments, QObject *parent = nullptr);

    const QString &name() const { return _name; }

    QVariant evaluate(const AudioFile *file, EvaluationContext context) const override;
    QList<TsExpression *> childExpressions() const override;

    // Whether the library has a function of the name (any case) taking that many arguments.
    static bool accepts(const QString &name, int argumentCount);
    // The signatures offered to users, in the order a chooser lists them; every one is accepted.
    static const QList<Signature> &signatures();

private:
    QString _name;
    QList<TsExpression *> _arguments;
};
