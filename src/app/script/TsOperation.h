/*
 * Tree node that joins its operands' texts and owns them as QObject children; deleting one
 * elsewhere would leave a dangling pointer in _operands.
 */
#pragma once

#include "app/script/TsExpression.h"

class TsOperation : public TsExpression
{
public:
    enum Operator : qint32 {
        Concatenation = 0,
    };

    TsOperation(Operator op, const QList<TsExpression *> &operands, QObject *parent = nullptr);

    QVariant evaluate(const AudioFile *file, EvaluationContext context) const override;
    QList<TsExpression *> childExpressions() const override;

private:
    Operator _op;
    QList<TsExpression *> _operands;
};
