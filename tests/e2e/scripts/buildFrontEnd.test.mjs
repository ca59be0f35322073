// scripts/build-front-end.sh, which scripts/setup.sh (hence scripts/run.sh)
// calls at every start: the front end is built again only when something it
// is built from changed, or dist/ itself did; otherwise dist/ is left as it
// is, so the host's embedding step and link have nothing to do either.
// Runs the real script in a scratch git repository, with an npm that records
// each build and writes a dist/.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, readFileSync, rmSync, statSync, utimesSync, writeFileSync } from "node:fs";
import path from "node:path";
import { root, tempDir, removeDir } from "../host/harness.mjs";

function scratchProject() {
  const dir = tempDir("nurvela-frontend-");
  const write = (rel, text) => {
    mkdirSync(path.dirname(path.join(dir, rel)), { recursive: true });
    writeFileSync(path.join(dir, rel), text);
  };
  mkdirSync(path.join(dir, "scripts"));
  copyFileSync(path.join(root, "scripts/build-front-end.sh"), path.join(dir, "scripts/build-front-end.sh"));
  write(".gitignore", "node_modules/\ndist/\nbuild/\n/data/generated/\n");
  write("ui/main.ts", "export const a = 1;\n");
  write("data/generate.mjs", "// generator\n");
  write("data/icons/32x32.png", "png");
  write("index.html", "<html></html>\n");
  write("package.json", '{"version":"1.0.0"}\n');
  write("package-lock.json", '{"version":"1.0.0"}\n');
  write("node_modules/.package-lock.json", "{}\n");
  // npm run build: counts the build, fails when asked to, writes dist/.
  write(
    "bin/npm",
    '#!/bin/sh\necho build >> "$BUILDS"\n[ -f fail ] && exit 1\nrm -rf dist && mkdir -p dist/assets\n' +
      "cat ui/*.ts > dist/assets/index.js\necho '<html>' > dist/index.html\n",
  );
  execFileSync("chmod", ["+x", path.join(dir, "bin/npm")]);
  const git = (...args) => execFileSync("git", ["-C", dir, ...args], { stdio: "ignore" });
  git("init", "-q");
  git("add", "-A");
  git("-c", "user.name=t", "-c", "user.email=t@t", "commit", "-q", "-m", "start");
  return { dir, write, builds: path.join(dir, "builds.log") };
}

function run(p) {
  const r = spawnSync("bash", [path.join(p.dir, "scripts/build-front-end.sh")], {
    encoding: "utf8",
    env: { ...process.env, PATH: `${path.join(p.dir, "bin")}:${process.env.PATH}`, BUILDS: p.builds },
  });
  const count = (() => {
    try {
      return readFileSync(p.builds, "utf8").split("\n").filter(Boolean).length;
    } catch {
      return 0;
    }
  })();
  return { status: r.status, output: r.stdout + r.stderr, count };
}

test("the front end is built again exactly when its inputs or dist/ changed", () => {
  const p = scratchProject();
  try {
    const first = run(p);
    assert.equal(first.status, 0, first.output);
    assert.equal(first.count, 1, "the first start builds");
    const index = path.join(p.dir, "dist/index.html");

    // Each step changes something (or nothing) and says whether a build follows.
    const steps = [
      { what: "nothing changed", change: () => {}, builds: false },
      {
        what: "a tracked source edited",
        change: () => p.write("ui/main.ts", "export const a = 2;\n"),
        builds: true,
      },
      { what: "nothing changed since", change: () => {}, builds: false },
      {
        what: "a new, untracked source",
        change: () => p.write("ui/extra.ts", "export const b = 1;\n"),
        builds: true,
      },
      {
        what: "an ignored, generated file",
        change: () => p.write("data/generated/quran.txt", "x"),
        builds: false,
      },
      {
        what: "a tracked file deleted",
        change: () => rmSync(path.join(p.dir, "data/icons/32x32.png")),
        builds: true,
      },
      {
        what: "dist/ rewritten by another build",
        change: () => utimesSync(index, new Date(), new Date(Date.now() + 5000)),
        builds: true,
      },
      {
        what: "other npm packages installed",
        change: () => p.write("node_modules/.package-lock.json", '{"x":1}\n'),
        builds: true,
      },
      {
        what: "the page's version",
        change: () => p.write("package.json", '{"version":"1.0.1"}\n'),
        builds: true,
      },
    ];
    let builds = first.count;
    for (const { what, change, builds: expected } of steps) {
      change();
      const before = statSync(index).mtimeMs;
      const r = run(p);
      assert.equal(r.status, 0, `${what}: ${r.output}`);
      assert.equal(r.count - builds, expected ? 1 : 0, `${what}: ${expected ? "builds" : "does not build"}`);
      if (!expected) assert.equal(statSync(index).mtimeMs, before, `${what}: dist/ left as it is`);
      builds = r.count;
    }
  } finally {
    removeDir(p.dir);
  }
});

test("after a failed build the next start builds again", () => {
  const p = scratchProject();
  try {
    assert.equal(run(p).count, 1);
    p.write("ui/main.ts", "export const broken = ;\n");
    p.write("fail", "");
    const failed = run(p);
    assert.notEqual(failed.status, 0);
    rmSync(path.join(p.dir, "fail"));
    // The same sources, now building: the failed attempt was not taken for a build.
    const next = run(p);
    assert.equal(next.status, 0, next.output);
    assert.equal(next.count, 3);
  } finally {
    removeDir(p.dir);
  }
});
