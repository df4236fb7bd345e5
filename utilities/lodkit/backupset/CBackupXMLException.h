// Failures of the backup catalogue (message base 173).
#pragma once

#include "messages/CComponentException.h"

using CBackupXMLException = CComponentException<struct CBackupXMLExceptionTag>;
