#!/usr/bin/env bash
# Builds the concurrency-heavy test programs with ThreadSanitizer and runs them whole; any data
# race report fails the script. CI runs it through scripts/test.sh (VANTOR_RUN_SANITIZERS=1).
#   scripts/sanitize.sh            every program of the list below
# Environment: VANTOR_TSAN_BUILD  build folder (default build-tsan)
#              VANTOR_TSAN_JOBS_REPEAT  runs of the job-queue program (default 40)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=${VANTOR_TSAN_BUILD:-build-tsan}
case "$dir" in /*) ;; *) dir="$top/$dir" ;; esac

# Test programs whose code shares state between threads: the string collection, the pools and
# events, the heaps and their owner table, the job queue and threads, the OS layer's locks, the
# entity slot table and weak entity handles, the input devices' enumeration job and the input
# layer's event watch, the resource streamer with its devices and the direct streamer, the
# repository installed on the resource install thread, the grid job scheduler with the AI grid
# jobs, the morpheme mediator's network updates on workers (with the animation scene test) and an
# animation library's command lists evaluated on workers, the facial-animation runtime's sets
# mounted and unmounted on one thread while another plays them, the save jobs of the save context
# and logic values, the localization registry and manager that text lookups read while installs on
# the install thread change them, and the save system's worker that a scene's end waits for.
programs=(
  runtime/core/string/runtime_core_string_tests
  runtime/core/containers/runtime_core_containers_tests
  system/memory/system_memory_tests
  runtime/core/jobs/runtime_core_jobs_tests
  runtime/core/io/runtime_core_io_tests
  platform/os/platform_os_tests
  runtime/resource/runtime_resource_tests
  runtime/repository/runtime_repository_tests
  runtime/entity/runtime_entity_tests
  runtime/enum/runtime_enum_tests
  runtime/pathfinder/runtime_pathfinder_tests
  platform/physics/platform_physics_tests
  runtime/physics_physx/runtime_physics_physx_tests
  platform/input/platform_input_tests
  runtime/input/runtime_input_tests
  runtime/reasoninggrid/runtime_reasoninggrid_tests
  game/ai/game_ai_tests
  runtime/morpheme/runtime_morpheme_tests
  platform/face/platform_face_tests
  game/main/actor/game_main_actor_tests
  game/main/levelflow/game_main_levelflow_tests
  game/logic/game_logic_tests
  runtime/localization/runtime_localization_tests
)

# The job queue's races are a matter of timing and may show once in dozens of runs: its program
# runs many times over (about two seconds a run), so that such a report shows up here.
jobs_repeat=${VANTOR_TSAN_JOBS_REPEAT:-40}

"$top/scripts/install-deps.sh"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja -DVANTOR_SANITIZE=thread -DVANTOR_BUILD_BENCHMARKS=OFF
fi
targets=()
for p in "${programs[@]}"; do targets+=("$(basename "$p")"); done
cmake --build "$dir" --target "${targets[@]}" -j "$(nproc)"

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
failed=()
for p in "${programs[@]}"; do
  echo "tsan: $(basename "$p")"
  repeat=()
  case "$p" in */runtime_core_jobs_tests) repeat=(--gtest_repeat="$jobs_repeat") ;; esac
  # Death tests fork, which ThreadSanitizer does not follow well: they run in the normal build.
  if ! "$dir/$p" --gtest_filter='-*Death*:*DeathTest*' "${repeat[@]}" > "$dir/$(basename "$p").log" 2>&1; then
    echo "tsan: $(basename "$p") FAILED" >&2
    tail -n 60 "$dir/$(basename "$p").log" >&2
    failed+=("$(basename "$p")")
  fi
done
echo "tsan: $(( ${#programs[@]} - ${#failed[@]} )) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
