/*
 * A constant leaf of the expression tree: evaluating it ignores the file and context, and it has
 * no children.
 */
#include "app/script/TsLiteral.h"

TsLiteral::TsLiteral(const QString &text, QObject *parent) : TsExpression(parent), _value(text) {}

QVariant TsLiteral::evaluate(const AudioFile *, EvaluationContext) const
{
    return _value;
}

QList<TsExpression *> TsLiteral::childExpressions() const
{
    return {};
}
