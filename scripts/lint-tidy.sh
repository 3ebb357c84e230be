#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every tracked C++ source that the build in
# the given folder compiles (its compile_commands.json), or over the SOURCES given, several at a
# time; the project's own headers are checked through the sources that include them. Prints what
# it finds and fails when it finds anything.
#   scripts/lint-tidy.sh build/dev [JOBS [SOURCES...]]
set -euo pipefail

build=${1:?usage: $0 BUILD_FOLDER [JOBS [SOURCES...]]}
jobs=${2:-$(nproc)}
shift $(($# < 2 ? $# : 2))
cd "$(git rev-parse --show-toplevel)"
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
    echo "No $database: configure the build first (make build)" >&2
    exit 1
fi

files=()
while read -r file; do
    if grep -qF "/$file\"" "$database"; then
        files+=("$file")
    fi
done < <(if [ $# -gt 0 ]; then printf '%s\n' "$@"; else git ls-files '*.cpp'; fi)
if [ ${#files[@]} -eq 0 ]; then
    echo "$database names none of the tracked sources" >&2
    exit 1
fi

# clang-tidy counts on stderr the diagnostics it dropped as outside the project; only the
# findings are worth reading.
if ! printf '%s\0' "${files[@]}" |
    xargs -0 -r -n 1 -P "$jobs" clang-tidy -p "$build" --quiet 2>&1 |
    { grep -Ev '^[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$' || true; }; then
    echo "clang-tidy: findings above (in ${#files[@]} sources checked)" >&2
    exit 1
fi
echo "clang-tidy: ${#files[@]} sources, no findings"
