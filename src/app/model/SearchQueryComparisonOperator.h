#pragma once

class UiString;

// How a search compares a cell with the search value.
enum class SearchQueryComparisonOperator : int {
    Contains = 0,
    Equals = 1,
    EqualsNot = 2,
    StartsWith = 3,
    EndsWith = 4,
    LessThan = 5,
    GreaterThan = 6,
    LessThanOrEquals = 7,
    GreaterThanOrEquals = 8,
};

// The display text of an operator; empty for a value outside the enumeration.
UiString toUiString(SearchQueryComparisonOperator comparisonOperator);
