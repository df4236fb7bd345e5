// The message bases of the command drivers and engines (their exceptions keep their own, in their
// classes). InitMessageBases (program/LKMessageBases.h) sets them once, before any command runs; all
// are 0 until then, and nothing is formatted while a base is 0.
// Written on the main thread at start-up only.
#pragma once

struct CMessageBases {
    static inline int importer = 0;       // CLKImporter
    static inline int exporter = 0;       // CLKExporter
    static inline int multiExporter = 0;  // CLKMultiExporter
    static inline int cleaner = 0;        // CLKCleaner
    static inline int cloner = 0;         // CLKCloner
    static inline int verifier = 0;       // CLKVerifier
    static inline int backup = 0;         // CLKBackup
    static inline int restore = 0;        // CLKRestore
};
