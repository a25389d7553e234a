/*
 * Builds the filter's argument map by testing whether each option holds a value, not what the
 * value is, so an explicit `--d2 0` is still passed on.
 */
#include "filter_arguments.h"

namespace lisselmark::cli {

host::Map filterArguments(const FilterArguments& given, const host::Clip& clip, const host::Clip& ppclip) {
    host::Map args;
    args.setClip("clip", clip);
    if (ppclip) args.setClip("ppclip", ppclip);
    // Lists go in whole; neither their length nor their range is checked here.
    if (given.diameter) args.setInts("diameter", *given.diameter);
    if (given.sdev) args.setFloats("sdev", *given.sdev);
    if (given.idev) args.setFloats("idev", *given.idev);
    if (given.cs) args.setFloats("cs", *given.cs);
    if (given.d2) args.setInt("d2", *given.d2);
    if (given.kerns) args.setInt("kerns", *given.kerns);
    if (given.kerni) args.setInt("kerni", *given.kerni);
    if (given.restype) args.setInt("restype", *given.restype);
    if (given.planes) args.setInts("planes", *given.planes);
    return args;
}

}  // namespace lisselmark::cli
