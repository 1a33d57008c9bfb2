#pragma once

#include "app/script/TsExpression.h"

// An optional section: shows its content only when some variable inside has a value.
class TsConditional : public TsExpression
{
public:
    TsConditional(TsExpression *expression, QObject *parent = nullptr);

    QVariant evaluate(const AudioFile *file, EvaluationContext context) const override;
    QList<TsExpression *> childExpressions() const override;

private:
    static bool hasVariableWithValue(const TsExpression *node, const AudioFile *file, EvaluationContext context);

    TsExpression *_expression;
};
