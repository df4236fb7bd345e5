// Failures of the backup catalogue (message base 173).
#pragma once

#include "CComponentException.h"

using CBackupXMLException = CComponentException<struct CBackupXMLExceptionTag>;
