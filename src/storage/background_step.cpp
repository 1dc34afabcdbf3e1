/*
 * Hands every caller the same worker, built on first use.
 */
#include "storage/background_step.h"

KeptThread &disk_worker()
{
    static KeptThread worker;
    return worker;
}
