#!/usr/bin/env bash
# The quick static checks before a commit, over the C++ files this branch changes: those that
# differ, committed or not, from where the branch left its upstream (the merge base of HEAD with
# @{upstream}, else with origin/main, else with main: on main without an upstream, the changes not
# yet committed), and those git neither tracks nor ignores. Each is checked for its formatting
# (.clang-format) and by clang-tidy (.clang-tidy) through the given build's compile_commands.json:
# a source itself, a header through its own source or, without one, the first source that includes
# it. Qt's moc files of the targets those sources belong to are brought up to date first.
# `make lint-all` (which make test runs) checks every file.
#   scripts/lint-changed.sh build/dev [JOBS]
set -euo pipefail

build=${1:?usage: $0 BUILD_FOLDER [JOBS]}
jobs=${2:-$(nproc)}
cd "$(git rev-parse --show-toplevel)"
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
    echo "No $database: configure the build first (make configure)" >&2
    exit 1
fi

base=HEAD
for upstream in '@{upstream}' origin/main main; do
    if git rev-parse -q --verify "$upstream^{commit}" >/dev/null 2>&1; then
        base=$(git merge-base HEAD "$upstream")
        break
    fi
done
mapfile -t changed < <({
    git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h'
    git ls-files --others --exclude-standard -- '*.cpp' '*.h'
} | sort -u)
since=$(git rev-parse --short "$base")
if [ ${#changed[@]} -eq 0 ]; then
    echo "lint: no C++ file changed since $since"
    exit 0
fi
echo "lint: ${#changed[@]} C++ files changed since $since"
clang-format --dry-run --Werror "${changed[@]}"

compiled() { grep -qF "/$1\"" "$database"; }
sources=()
for file in "${changed[@]}"; do
    if [[ $file == *.cpp ]]; then
        candidates=("$file")
    else
        name=${file##*/}
        mapfile -t candidates < <(
            echo "${file%.h}.cpp"
            git grep -l -F -e "#include \"${file#src/}\"" -e "#include \"$name\"" -- '*.cpp'
        )
    fi
    for candidate in "${candidates[@]}"; do
        if [ -f "$candidate" ] && compiled "$candidate"; then
            sources+=("$candidate")
            break
        fi
    done
done
if [ ${#sources[@]} -eq 0 ]; then
    echo "clang-tidy: none of them is compiled by $build"
    exit 0
fi
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u)

# The moc files a source includes, which clang-tidy has to find. Moc needs nothing else built: a
# build folder of Makefiles runs it alone (TARGET/fast), where the target would otherwise first
# look over every library it links, which takes longer than moc.
mapfile -t generated < <(
    for source in "${sources[@]}"; do
        grep -F -B1 "/$source\"" "$database" | grep -o '[^ /]*_autogen/include' | sed 's|/include$||'
    done | sort -u
)
if [ ${#generated[@]} -gt 0 ]; then
    if [ -f "$build/Makefile" ]; then
        moc=(make -C "$build" "${generated[@]/%//fast}")
    else
        moc=(cmake --build "$build" --target "${generated[@]}" -j "$jobs")
    fi
    if ! output=$("${moc[@]}" 2>&1); then
        echo "$output" >&2
        exit 1
    fi
fi
scripts/lint-tidy.sh "$build" "$jobs" "${sources[@]}"
