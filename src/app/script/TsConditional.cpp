/*
 * Yields the content of an optional section if a variable somewhere below has a valid value, else
 * an empty text. The check walks the tree through childExpressions before the content is
 * evaluated.
 */
#include "app/script/TsConditional.h"

#include "app/script/TsVariable.h"

TsConditional::TsConditional(TsExpression *expression, QObject *parent)
    : TsExpression(parent), _expression(expression)
{
    // Makes this node the owner, so the content is deleted with it.
    _expression->setParent(this);
}

QVariant TsConditional::evaluate(const AudioFile *file, EvaluationContext context) const
{
    if (hasVariableWithValue(_expression, file, context))
        return _expression->evaluate(file, context);
    return QVariant(QString(""));
}

QList<TsExpression *> TsConditional::childExpressions() const
{
    return {_expression};
}

bool TsConditional::hasVariableWithValue(const TsExpression *node, const AudioFile *file, EvaluationContext context)
{
    // Validity decides, not content: a variable that yields a valid but empty text still shows the
    // section.
    if (dynamic_cast<const TsVariable *>(node) && node->evaluate(file, context).isValid())
        return true;
    const QList<TsExpression *> children = node->childExpressions();
    for (const TsExpression *child : children) {
        if (hasVariableWithValue(child, file, context))
            return true;
    }
    return false;
}
