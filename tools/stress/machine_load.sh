# Sourced by the scripts that measure the program on a loaded machine (tools/stress/win32_start_loop.sh,
# tools/bench/bench_editor_ok.sh): machine_load_start FOLDER CPU_LOAD DISK_LOAD starts CPU_LOAD busy
# processes and DISK_LOAD processes that write and flush 16 MB files in FOLDER without end;
# machine_load_end stops them.
machine_load=()
machine_load_start() {
    local folder=$1 cpu=$2 disk=$3 writer
    for _ in $(seq "$cpu"); do
        sh -c 'while :; do :; done' &
        machine_load+=($!)
    done
    for writer in $(seq "$disk"); do
        sh -c "while :; do dd if=/dev/zero of='$folder/disk-load-$writer' bs=1M count=16 conv=fsync 2>/dev/null; done" &
        machine_load+=($!)
    done
}
machine_load_end() {
    if [ ${#machine_load[@]} -gt 0 ]; then kill "${machine_load[@]}" 2>/dev/null || true; fi
}
