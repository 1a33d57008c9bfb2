/*
 * Constructs the record; a given parent owns and deletes it.
 */
#include "app/serverapi/DbTrack.h"

DbTrack::DbTrack(QObject *parent) : QObject(parent) {}
