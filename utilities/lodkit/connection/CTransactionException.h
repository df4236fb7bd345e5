// Failures of a request wait (message base 20).
#pragma once

#include "CComponentException.h"

using CTransactionException = CComponentException<struct CTransactionExceptionTag>;
