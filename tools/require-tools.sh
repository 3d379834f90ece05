# Sourced by the test scripts: require_tools TOOL... returns when every tool is on PATH. Otherwise
# it fails under CI, where tools/install-dependencies.sh should have installed them, and elsewhere
# exits 77, which ctest reports as skipped.
require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" > /dev/null; then
            if [ "${CI:-}" = "true" ]; then
                echo "FAIL: $tool is not installed (tools/install-dependencies.sh installs it)"
                exit 1
            fi
            echo "skipped: $tool is not installed"
            exit 77
        fi
    done
}
