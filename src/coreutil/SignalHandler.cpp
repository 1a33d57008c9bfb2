/*
 * Relays signal numbers from a connected source to the log and, for five of them, to quitSignal;
 * the quitting is left to what is connected there.
 */
#include "coreutil/SignalHandler.h"

#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/UnixSignalHandlerBase.h"

#include <csignal>

SignalHandler::SignalHandler(QObject *parent) : QObject(parent) {}

void SignalHandler::listenTo(UnixSignalHandlerBase *source)
{
    // Listening twice to one source would handle its signals twice.
    connect(source, &UnixSignalHandlerBase::unixSignalReceived, this, &SignalHandler::onUnixSignalReceived);
}

void SignalHandler::onUnixSignalReceived(int unixSignal)
{
    Logger::info(0x8908d539_msg, {unixSignal});
    switch (unixSignal) {
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGABRT:
    case SIGTERM:
        emit quitSignal();
        break;
    default:
        break;
    }
}
