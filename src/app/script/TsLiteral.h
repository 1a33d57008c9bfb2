/*
 * Holds fixed text as a QVariant set once at construction, so evaluating yields the same value for
 * every file.
 */
#pragma once

#include "app/script/TsExpression.h"

class TsLiteral : public TsExpression
{
public:
    TsLiteral(const QString &text, QObject *parent = nullptr);

    const QVariant &value() const { return _value; }

    QVariant evaluate(const AudioFile *file, EvaluationContext context) const override;
    QList<TsExpression *> childExpressions() const override;

private:
    QVariant _value;
};
