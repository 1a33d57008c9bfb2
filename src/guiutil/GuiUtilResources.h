#pragma once

// Registers this module's resource collection (catalogue, data tables, images) and its meta-types.
// Resources of a static library are linked in only when registered explicitly.
class GuiUtilResources
{
public:
    static void registerResources();
};
