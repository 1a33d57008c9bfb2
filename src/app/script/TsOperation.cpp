/*
 * Joins the display texts of its operands in list order, evaluating each with the same file and
 * context; an empty list gives empty text.
 */
#include "app/script/TsOperation.h"

TsOperation::TsOperation(Operator op, const QList<TsExpression *> &operands, QObject *parent)
    : TsExpression(parent), _op(op), _operands(operands)
{
    // Parenting makes the operands die with this node.
    for (TsExpression *operand : _operands)
        operand->setParent(this);
}

QVariant TsOperation::evaluate(const AudioFile *file, EvaluationContext context) const
{
    if (_op != Concatenation)
        return QVariant();
    QString text;
    for (const TsExpression *operand : _operands)
        text += displayText(operand->evaluate(file, context));
    return QVariant(text);
}

QList<TsExpression *> TsOperation::childExpressions() const
{
    return _operands;
}
