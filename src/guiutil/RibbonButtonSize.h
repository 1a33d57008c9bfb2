#pragma once

// The form of a ribbon button: large forms have 32 pixel icons, small ones 16 pixel icons.
enum class RibbonButtonSize : int {
    LargeWithText = 0, // text under the icon
    LargeIconOnly = 1,
    SmallWithText = 2, // text beside the icon
    SmallIconOnly = 3,
};
