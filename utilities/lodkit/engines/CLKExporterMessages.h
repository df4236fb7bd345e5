// The message codes of CLKExporter (its table's 80-108, from code 1), shared by the files that
// implement it; the opening steps' codes are in LKEngineSteps.h. Constants only.
#pragma once

enum : int {
    kUnsure = 6,
    kConnectingTransfer = 7,
    kCopyRemoved = 8,
    kCreatingAlbum = 9,
    kSending = 10,
    kAlreadyTransferred = 11,
    kProgressLabel = 12,
    kConnectionCompleted = 13,
    kCopyOfSeveral = 14,
    kCopyOfHeld = 15,
    kRemovingPlaceholders = 16,
    kLeftUnknown = 17,
    kRemovingAlbum = 18,
    kLeftAsSent = 19,
    kMayStay = 20,
    kFiltering = 21,
    kFilterFailed = 22,
    kAlreadyExported = 23,
    kRetryingRemoval = 24,
    kIncomplete = 25,
    kNotRemoved = 26,
    kNotReplaced = 27,
    kLeftovers = 28,
    kTrackLeft = 29,
};
