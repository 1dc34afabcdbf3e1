/*
 * Creates the shared worker on first call; later calls return it.
 */
#include "render/page_worker.h"

KeptThread &page_worker()
{
    static KeptThread worker;
    return worker;
}
