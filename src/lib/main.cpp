/*
 * Hands the process to `run_host`, which ends it without returning here.
 */
#include "src/lib/host.h"

int main() { pigmora::run_host(); }
