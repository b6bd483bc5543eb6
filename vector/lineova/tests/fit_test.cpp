#include "path_builder.h"
