# What the scripts share: building a configuration of CMakePresets.json, and a zentavir-service
# started on a free loopback port and stopped again. Sourced (". scripts/lib/common.sh") from the
# repository's root by a script that has already run scripts/setup.

# build PRESET [TARGET...]: configures the preset's build tree (quietly) and builds the targets,
# or everything. The build talks on standard error, so that standard output stays the script's.
build() {
    local preset=$1
    shift
    local targets=()
    [ $# -eq 0 ] || targets=(--target "$@")
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}" >&2
}

service_program=build/release/server/zentavir-service

# listening_port LOG: the loopback port of the zentavir-service whose standard output goes to
# LOG, once it says it listens; fails when it has not within 10 s.
listening_port() {
    local found
    for _ in $(seq 100); do
        found=$(sed -n 's|^zentavir-service: listening on http://127.0.0.1:\([0-9]*\)/$|\1|p' "$1")
        [ -z "$found" ] || { echo "$found"; return 0; }
        sleep 0.1
    done
    echo "$(basename "$0"): zentavir-service did not start" >&2
    return 1
}

# start_service LOG [OPTION...]: starts zentavir-service on a free port of 127.0.0.1 with the
# options, its standard output in LOG and its request log dropped; sets service (its process
# id) and port.
start_service() {
    local log=$1
    shift
    "$service_program" --port 0 "$@" >"$log" 2>/dev/null &
    service=$!
    port=$(listening_port "$log")
}

# stop_service: stops the service that start_service started, if it runs, and waits for it.
stop_service() {
    [ -n "${service:-}" ] || return 0
    kill "$service" 2>/dev/null || true
    wait "$service" 2>/dev/null || true
    service=
}

# rss PID: the resident memory of a process, in KiB.
rss() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
