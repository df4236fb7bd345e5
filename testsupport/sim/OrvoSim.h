// The simulated Orvo server's whole interface for in-process use by tests and benchmarks: start a
// SimServer on an address with a library, options and fault plan; read its transcript and library;
// generate, dump, load and compare libraries.
#pragma once

#include "FaultPlan.h"
#include "LibraryCompare.h"
#include "LibraryGenerator.h"
#include "LibraryStore.h"
#include "SimLibrary.h"
#include "SimOptions.h"
#include "SimServer.h"
#include "Transcript.h"
