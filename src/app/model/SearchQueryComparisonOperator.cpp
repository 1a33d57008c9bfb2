/*
 * Gives each comparison operator the message that holds its display text.
 */
#include "app/model/SearchQueryComparisonOperator.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

UiString toUiString(SearchQueryComparisonOperator comparisonOperator)
{
    // Has no default case, so that a compiler which warns about unhandled enumerators points out
    // an operator added without a message. A value cast from outside the enumeration leaves the
    // switch and gets the empty text.
    switch (comparisonOperator) {
    case SearchQueryComparisonOperator::Contains: return UiString(0x4f6b0ae5_msg);
    case SearchQueryComparisonOperator::Equals: return UiString(0x77c47c41_msg);
    case SearchQueryComparisonOperator::EqualsNot: return UiString(0xe27a536c_msg);
    case SearchQueryComparisonOperator::StartsWith: return UiString(0x4be9cbc1_msg);
    case SearchQueryComparisonOperator::EndsWith: return UiString(0xc3a60ea3_msg);
    case SearchQueryComparisonOperator::LessThan: return UiString(0xf513556f_msg);
    case SearchQueryComparisonOperator::GreaterThan: return UiString(0x575d8496_msg);
    case SearchQueryComparisonOperator::LessThanOrEquals: return UiString(0xae3051ae_msg);
    case SearchQueryComparisonOperator::GreaterThanOrEquals: return UiString(0x9db4c990_msg);
    }
    return UiString();
}
