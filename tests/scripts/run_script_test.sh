#!/bin/sh
# Runs scripts/run.sh in every argument form its usage line documents and
# checks that each filters the right input into the right output with the
# given tool options. The script runs from a scratch copy of the tree whose
# build steps are stubbed out, so that its tool is the one under test.
#   run_script_test.sh SOURCE_DIR TOOL
set -eu
source_dir=$1
tool=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree="$scratch/tree"
mkdir -p "$tree/scripts" "$tree/samples" "$tree/build/bin" "$scratch/stubs" "$scratch/work" "$scratch/expected"
cp "$source_dir/scripts/run.sh" "$tree/scripts/run.sh"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/install-deps.sh"
printf '#!/bin/sh\ntouch "%s/built"\n' "$scratch" >"$scratch/stubs/cmake"
chmod +x "$tree/scripts/install-deps.sh" "$scratch/stubs/cmake"
ln -s "$source_dir/samples/coffee-noisy.y4m" "$tree/samples/coffee-noisy.y4m"
ln -s "$tool" "$tree/build/bin/lisselmark"
export PATH="$scratch/stubs:$PATH"
unset BUILD_DIR

# The sample under another name, as a clip of the caller's.
cp "$source_dir/samples/coffee-noisy.y4m" "$scratch/work/clip.y4m"
"$tool" "$scratch/work/clip.y4m" "$scratch/expected/plain"
"$tool" --restype 1 "$scratch/work/clip.y4m" "$scratch/expected/median"
if cmp -s "$scratch/expected/plain" "$scratch/expected/median"; then
    echo "FAIL: the options chosen here do not change the output" >&2
    exit 1
fi

failures=0
# Help comes before any build step.
for flag in -h --help; do
    if ! (cd "$scratch/work" && "$tree/scripts/run.sh" "$flag" >"$scratch/help" 2>"$scratch/log") ||
       ! grep -q '^usage: scripts/run.sh' "$scratch/help" || [ -e "$scratch/built" ] || [ -s "$scratch/log" ]; then
        echo "FAIL: scripts/run.sh $flag did not print the usage alone and exit 0 without building" >&2
        failures=$((failures + 1))
    fi
done
# check DESCRIPTION EXPECTED WRITTEN -- RUN.SH ARGUMENTS
check() {
    description=$1 expected=$2 written=$3
    shift 4
    rm -rf "$tree/out" "$scratch/work/clean.y4m"
    if ! (cd "$scratch/work" && "$tree/scripts/run.sh" "$@" >"$scratch/log" 2>&1); then
        echo "FAIL: $description: scripts/run.sh $* failed:" >&2
        cat "$scratch/log" >&2
        failures=$((failures + 1))
    elif ! cmp -s "$expected" "$written"; then
        echo "FAIL: $description: scripts/run.sh $*: $written is not the expected clip" >&2
        failures=$((failures + 1))
    elif ! grep -q "written to .*$(basename "$written")\$" "$scratch/log"; then
        echo "FAIL: $description: scripts/run.sh $* did not say where the clip went" >&2
        failures=$((failures + 1))
    fi
}

sample_out="$tree/out/coffee-noisy-denoised.y4m"
clip_out="$tree/out/clip-denoised.y4m"
check "no arguments" "$scratch/expected/plain" "$sample_out" --
check "input" "$scratch/expected/plain" "$clip_out" -- clip.y4m
check "input and output" "$scratch/expected/plain" "$scratch/work/clean.y4m" -- clip.y4m clean.y4m
check "tool options only" "$scratch/expected/median" "$sample_out" -- -- --restype 1
check "input and tool options" "$scratch/expected/median" "$clip_out" -- clip.y4m -- --restype 1
check "input, output and tool options" "$scratch/expected/median" "$scratch/work/clean.y4m" -- \
    clip.y4m clean.y4m -- --restype 1

# Standard output carries the clip alone.
if ! (cd "$scratch/work" && "$tree/scripts/run.sh" clip.y4m - -- --restype 1 >"$scratch/stdout" 2>/dev/null) ||
   ! cmp -s "$scratch/expected/median" "$scratch/stdout"; then
    echo "FAIL: scripts/run.sh clip.y4m - did not write the clip alone to standard output" >&2
    failures=$((failures + 1))
fi

# A third name before the options is a mistake, not an option.
if (cd "$scratch/work" && "$tree/scripts/run.sh" clip.y4m clean.y4m --restype 1 >/dev/null 2>&1); then
    echo "FAIL: scripts/run.sh accepted tool options without --" >&2
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "every documented form of scripts/run.sh works"
