// Everything a caller of the built-in host needs.
#ifndef LISSELMARK_HOST_HOST_H
#define LISSELMARK_HOST_HOST_H

#include "lisselmark/host/clip.h"
#include "lisselmark/host/core.h"
#include "lisselmark/host/errors.h"
#include "lisselmark/host/format.h"
#include "lisselmark/host/frame.h"
#include "lisselmark/host/map.h"

#endif
