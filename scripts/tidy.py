"""The work of scripts/tidy (which sets the environment and says what it does)."""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import time

ROOT = os.environ["ORVAN_ROOT"]
BUILD = os.environ["ORVAN_BUILD"]
OUT = os.path.join(BUILD, "tidy")
CACHE = os.environ["ORVAN_TIDY_CACHE"]
CLANG_TIDY = os.environ["CLANG_TIDY"]
JOBS = int(os.environ["TIDY_JOBS"])
DIRS = os.environ["TIDY_DIRS"].split()
USE_CACHE = os.environ["TIDY_CACHE"] != "0"
HEADER_FILTER = f"^{ROOT}/(src|tests|bench)/"
FINDING = re.compile(r"^/.*:[0-9]+:[0-9]+: (warning|error):", re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
MACRO_INCLUDE = re.compile(r"^\s*#\s*include\s*[A-Za-z_]", re.M)
# Packages whose headers the sources include through the system include paths.
SYSTEM_PACKAGES = ["qt6-base-dev", "libmariadb-dev", "libcurl4-openssl-dev", "libxlsxwriter-dev",
                   "libgtest-dev", "libgmock-dev", "libbenchmark-dev", "libstdc++-*-dev",
                   "linux-libc-dev", "libc6-dev"]


def compile_entries():
    """The build's compile commands for the chosen folders, readable by clang.

    The commands are GCC's: clang cannot read GCC's precompiled headers, so each PCH header is
    included as plain text from a copy with no .gch beside it, and GCC-only warning options are
    not an error."""
    entries, seen = [], set()
    for e in json.load(open(os.path.join(BUILD, "compile_commands.json"))):
        f = os.path.normpath(os.path.join(e["directory"], e["file"]))
        rel = os.path.relpath(f, ROOT)
        if rel.split(os.sep)[0] not in DIRS or f in seen:
            continue
        seen.add(f)

        def copy_pch(m):
            pch = m.group(1)
            copy = os.path.join(OUT, "pch", os.path.relpath(os.path.dirname(pch), ROOT))
            os.makedirs(copy, exist_ok=True)
            shutil.copyfile(pch, os.path.join(copy, "cmake_pch.hxx"))
            return "-include " + os.path.join(copy, "cmake_pch.hxx")

        cmd = re.sub(r"-include (\S+/cmake_pch\.hxx)", copy_pch, e["command"])
        cmd = cmd.replace(" -Winvalid-pch", "") + " -Wno-unknown-warning-option"
        entries.append(dict(e, file=f, command=cmd))
    return entries


def tool_identity():
    """What the results depend on besides the project's files."""
    parts = [subprocess.run([CLANG_TIDY, "--version"], capture_output=True, text=True).stdout,
             HEADER_FILTER.replace(ROOT, "@ROOT@")]
    dpkg = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version}\n",
                           *SYSTEM_PACKAGES], capture_output=True, text=True)
    parts.append(dpkg.stdout)
    config = os.path.join(ROOT, ".clang-tidy")
    parts.append(open(config, "rb").read().decode("utf-8", "replace"))
    return "\0".join(parts)


def portable(text):
    """Paths of the checkout and its build folder as placeholders, so checkouts share results."""
    return text.replace(BUILD, "@BUILD@").replace(ROOT, "@ROOT@")


class Includes:
    """The project files (sources, headers, generated headers) a file includes, transitively.

    Every #include line counts, whatever #if it sits under: hashing a header too many only costs
    a check. A file that includes through a macro cannot be followed: it depends on every project
    header."""

    def __init__(self):
        self.texts = {}
        self.direct = {}
        self.all_headers = None

    def text(self, path):
        if path not in self.texts:
            try:
                self.texts[path] = open(path, "rb").read()
            except OSError:
                self.texts[path] = b""
        return self.texts[path]

    def ours(self, path):
        return path.startswith(ROOT + os.sep) or path.startswith(BUILD + os.sep)

    def resolve(self, name, kind, here, quote_dirs, dirs):
        candidates = ([here] + quote_dirs if kind == '"' else []) + dirs
        for d in candidates:
            p = os.path.normpath(os.path.join(d, name))
            if os.path.isfile(p):
                return p if self.ours(p) else None
        return None

    def closure(self, roots, quote_dirs, dirs):
        found, todo, unknown = set(), list(roots), False
        while todo:
            path = todo.pop()
            if path in found:
                continue
            found.add(path)
            key = (path, tuple(quote_dirs), tuple(dirs))
            if key not in self.direct:
                text = self.text(path).decode("utf-8", "replace")
                names = INCLUDE.findall(text)
                self.direct[key] = ([self.resolve(n, k, os.path.dirname(path), quote_dirs, dirs)
                                     for k, n in names], bool(MACRO_INCLUDE.search(text)))
            includes, by_macro = self.direct[key]
            unknown = unknown or by_macro
            todo.extend(p for p in includes if p)
        if unknown:
            found |= self.project_headers()
        return found

    def project_headers(self):
        if self.all_headers is None:
            self.all_headers = set()
            for top in ("src", "tests", "bench"):
                for d, _, files in os.walk(os.path.join(ROOT, top)):
                    self.all_headers |= {os.path.join(d, f) for f in files
                                         if f.endswith((".h", ".hpp", ".hxx", ".inc"))}
        return self.all_headers


def include_dirs(args, directory):
    quote_dirs, dirs, roots = [], [], []
    it = iter(args)
    for a in it:
        for flag, into in (("-iquote", quote_dirs), ("-I", dirs), ("-include", roots)):
            if a == flag:
                into.append(os.path.normpath(os.path.join(directory, next(it, ""))))
            elif a.startswith(flag) and flag != "-include":
                into.append(os.path.normpath(os.path.join(directory, a[len(flag):])))
    return quote_dirs, dirs, roots


def cache_key(entry, identity, includes):
    args = shlex.split(entry["command"])
    quote_dirs, dirs, forced = include_dirs(args, entry["directory"])
    h = hashlib.sha256()
    h.update(identity.encode())
    h.update(b"\0command\0" + portable(entry["command"]).encode())
    for path in sorted(includes.closure([entry["file"], *forced], quote_dirs, dirs)):
        h.update(b"\0file\0" + portable(path).encode() + b"\0" + includes.text(path))
    return h.hexdigest()


def run_one(path):
    p = subprocess.run([CLANG_TIDY, "-p", OUT, "--quiet", f"--header-filter={HEADER_FILTER}",
                        path], capture_output=True, text=True, errors="replace")
    return p.returncode, p.stdout, p.stderr


def prune(days=30):
    """Forgets results not used for a month."""
    limit = time.time() - days * 86400
    for name in os.listdir(CACHE):
        marker = os.path.join(CACHE, name)
        try:
            if os.path.getmtime(marker) < limit:
                os.remove(marker)
        except OSError:
            pass


def main(paths):
    os.makedirs(OUT, exist_ok=True)
    entries = compile_entries()
    json.dump(entries, open(os.path.join(OUT, "compile_commands.json"), "w"), indent=1)
    by_file = {e["file"]: e for e in entries}
    files = [os.path.realpath(p) for p in paths] if paths else [e["file"] for e in entries]

    keys = {}
    if USE_CACHE:
        os.makedirs(CACHE, exist_ok=True)
        identity, includes = tool_identity(), Includes()
        for f in files:
            if f in by_file:
                keys[f] = cache_key(by_file[f], identity, includes)
    todo = []
    for f in files:
        marker = os.path.join(CACHE, keys[f]) if f in keys else None
        if marker and os.path.exists(marker):
            os.utime(marker)
        else:
            todo.append(f)

    failed, outputs, errors = [], [], []
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        for f, (rc, out, err) in zip(todo, pool.map(run_one, todo)):
            if rc == 0 and not FINDING.search(out):
                if f in keys:
                    with open(os.path.join(CACHE, keys[f]), "w") as marker:
                        marker.write(portable(f) + "\n")
                continue
            failed.append(f)
            outputs.append(out)
            errors.append(err)
    if USE_CACHE:
        prune()

    unchanged = len(files) - len(todo)
    if failed:
        # A header's findings come once for each file that includes it: counted once.
        findings = sorted({m.group(0) for out in outputs for m in
                           re.finditer(r"^/.*:[0-9]+:[0-9]+: (warning|error):.*$", out, re.M)})
        sys.stdout.write("".join(outputs))
        noise = re.compile(r"^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$|"
                           r"^Suppressed|^Use -header-filter|^Error while processing")
        for err in errors:
            for line in err.splitlines():
                if not noise.match(line):
                    print(line, file=sys.stderr)
        print(f"tidy: {len(findings)} findings in {len(failed)} of {len(files)} files",
              file=sys.stderr)
        return 1
    print(f"tidy: ok ({len(files)} files: {len(todo)} checked, {unchanged} unchanged since a "
          f"clean check)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
