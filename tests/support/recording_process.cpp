#include "support/recording_process.h"
