/*
 * Hands the parent on to QObject; derived classes supply the rest.
 */
#include "app/identification/IdGroupEntry.h"

IdGroupEntry::IdGroupEntry(QObject *parent) : QObject(parent) {}

IdGroupEntry::~IdGroupEntry() = default;
