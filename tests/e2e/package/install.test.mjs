// The Debian package as a user meets it: installed with apt, started the way
// the applications menu starts it, then removed, leaving the user's data alone.
// Needs build-package/nurvela_<version>_amd64.deb (scripts/package.sh) and
// root or sudo without a password: the package is installed system-wide for
// the length of the test and always removed after it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, lstatSync, readFileSync, readdirSync, readlinkSync } from "node:fs";
import path from "node:path";
import { randomUUID } from "node:crypto";
import {
  root,
  startHost,
  tempDir,
  removeDir,
  waitFor,
  sleep,
  viewable,
  seedRecord,
  dismissWelcome,
} from "../host/harness.mjs";

const APP_ID = "com.kestrom.nurvela2";
const version = JSON.parse(readFileSync(path.join(root, "package.json"), "utf8")).version;
const deb = path.join(root, "build-package", `nurvela_${version}_amd64.deb`);
const sudo = process.getuid?.() === 0 ? [] : ["sudo", "-n"];
const canAdminister = sudo.length === 0 || spawnSync("sudo", ["-n", "true"]).status === 0;
const installedNow = () =>
  spawnSync("dpkg-query", ["-W", "-f=${Status}", "nurvela"], { encoding: "utf8" }).stdout.includes(
    "install ok installed",
  );
const alreadyInstalled = installedNow();

const skip = !existsSync(deb)
  ? `${path.relative(root, deb)} is not built (scripts/package.sh)`
  : !canAdminister
    ? "installing a package needs root or sudo without a password"
    : alreadyInstalled
      ? "nurvela is already installed on this system; the test installs and removes its own"
      : false;

// env: for the removal, the test's home, so a maintainer script that cleared
// "$HOME" folders would clear the ones checked here.
function apt(args, env = {}) {
  const [cmd, ...rest] = [...sudo, "apt-get"];
  return execFileSync(cmd, [...rest, "-o", "DPkg::Lock::Timeout=900", "-y", "-q", ...args], {
    encoding: "utf8",
    env: { ...process.env, DEBIAN_FRONTEND: "noninteractive", ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
}

// Removing is also attempted as the process exits, should the test be cut short.
let installedByTest = false;
function removePackage() {
  if (!installedByTest) return;
  apt(["purge", "nurvela"]);
  installedByTest = false;
}
process.once("exit", () => {
  try {
    removePackage();
  } catch {
    /* reported by the test itself */
  }
});

// Every file under dir: its path, and its content's digest or link target.
function snapshot(dir) {
  const out = {};
  const walk = (d) => {
    for (const name of readdirSync(d)) {
      const p = path.join(d, name);
      const rel = path.relative(dir, p);
      const st = lstatSync(p);
      if (st.isSymbolicLink()) out[rel] = `-> ${readlinkSync(p)}`;
      else if (st.isDirectory()) walk(p);
      else out[rel] = createHash("sha256").update(readFileSync(p)).digest("hex");
    }
  };
  walk(dir);
  return out;
}

// The command of the entry's Exec line, field codes (%f, %U, ...) dropped.
function execCommand(desktopText) {
  const line = desktopText.split("\n").find((l) => l.startsWith("Exec="));
  assert.ok(line, "the desktop entry has an Exec line");
  return line
    .slice("Exec=".length)
    .trim()
    .split(/\s+/)
    .filter((arg) => !/^%[fFuUick]$/.test(arg));
}

const pngSize = (file) => {
  const b = readFileSync(file);
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
};

test(
  "the package installs with apt, starts from its desktop entry's Exec line, and its removal keeps the user's data",
  { skip, timeout: 600000 },
  async (t) => {
    const depends = execFileSync("dpkg-deb", ["--field", deb, "Depends"], { encoding: "utf8" }).trim();
    t.diagnostic(`${path.basename(deb)}: ${readFileSync(deb).length} bytes; Depends: ${depends}`);
    // Computed from the program's libraries, with their versions.
    assert.match(depends, /libqt6webenginecore6 \(>= [^)]+\)/);
    assert.match(depends, /libc6 \(>= [^)]+\)/);

    const home = tempDir("nurvela-home-");
    try {
      installedByTest = true;
      apt(["install", deb]);
      assert.ok(installedNow(), "apt installed the package");

      const desktopFile = `/usr/share/applications/${APP_ID}.desktop`;
      const metainfo = `/usr/share/metainfo/${APP_ID}.metainfo.xml`;
      for (const [tool, args] of [
        ["desktop-file-validate", [desktopFile]],
        ["appstreamcli", ["validate", "--no-net", metainfo]],
      ]) {
        const r = spawnSync(tool, args, { encoding: "utf8" });
        t.diagnostic(`${tool}: exit ${r.status}; ${(r.stdout + r.stderr).trim() || "(no output)"}`);
        assert.equal(r.status, 0, `${tool} ${args.join(" ")}:\n${r.stdout}${r.stderr}`);
      }
      for (const size of [16, 22, 24, 32, 48, 64, 128, 256, 512]) {
        const icon = `/usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`;
        assert.deepEqual(pngSize(icon), [size, size], icon);
      }
      for (const licence of ["AmiriQuran-OFL.txt", "quran-text.txt"]) {
        assert.ok(existsSync(`/usr/share/doc/nurvela/${licence}`), licence);
      }
      assert.match(
        readFileSync("/usr/share/doc/nurvela/AmiriQuran-OFL.txt", "utf8"),
        /SIL OPEN FONT LICENSE/i,
      );

      // Exactly as the menu starts it: the Exec line's command, found on PATH.
      const command = execCommand(readFileSync(desktopFile, "utf8"));
      const found = execFileSync("sh", ["-c", `command -v "${command[0]}"`], { encoding: "utf8" }).trim();
      assert.equal(found, "/usr/bin/nurvela");
      // The user's own home, so the program keeps its data where it does for
      // everyone; no request leaves the machine.
      const offline = "127.0.0.1:9";
      const env = {
        HOME: home,
        XDG_DATA_HOME: undefined,
        XDG_CONFIG_HOME: undefined,
        XDG_CACHE_HOME: undefined,
        NURVELA_DATA_DIR: undefined,
        NURVELA_VERSE_AUDIO_HOST: offline,
        NURVELA_ALT_VERSE_AUDIO_HOST: offline,
        NURVELA_MIRROR_AUDIO_HOST: offline,
        NURVELA_WORD_AUDIO_HOST: offline,
        NURVELA_QURANENC_HOST: offline,
        NURVELA_RELAY_ORIGIN: `https://${offline}`,
      };
      const host = await startHost({ command, env });
      const probe = randomUUID();
      const dataDir = path.join(home, ".local", "share", APP_ID);
      const record = path.join(dataDir, "study-record.json");
      try {
        assert.equal(readlinkSync(`/proc/${host.child.pid}/exe`), "/usr/bin/nurvela");
        await waitFor("the main screen", () => host.evaluate('document.body?.dataset.screen === "main"'));
        // The verses are drawn in the shown window, not only the page loaded.
        await waitFor("the verse text", () =>
          host.evaluate("/[\\u0621-\\u064A]/.test(document.body.innerText)"),
        );
        assert.ok(viewable(host.windowId()));
        // X11 desktops find the window's entry (and icon) by its class.
        const wmClass = execFileSync("xprop", ["-id", host.windowId(), "WM_CLASS"], { encoding: "utf8" });
        const startupClass = /^StartupWMClass=(.*)$/m.exec(readFileSync(desktopFile, "utf8"))?.[1];
        assert.ok(wmClass.includes(`"${startupClass}"`), `${wmClass} names ${startupClass}`);

        // A study record with a member of its own, which every save carries
        // along; "a" (automatic mastering) makes the page save it.
        await seedRecord(host, { e2eProbe: probe });
        await dismissWelcome(host);
        const key = {
          key: "a",
          code: "KeyA",
          text: "a",
          windowsVirtualKeyCode: 65,
          nativeVirtualKeyCode: 65,
        };
        await host.client.Input.dispatchKeyEvent({ type: "keyDown", ...key });
        await host.client.Input.dispatchKeyEvent({ type: "keyUp", ...key });
        await waitFor(
          "the record on disk",
          () => existsSync(record) && readFileSync(record, "utf8").includes(probe),
        );
        await sleep(500); // the page's debounced saves settle
      } finally {
        await host.stop();
      }
      assert.deepEqual(await host.exited, { code: 0, signal: null }, host.output());
      const before = snapshot(home);
      assert.ok(
        Object.keys(before).some((f) => f.startsWith(`.local/share/${APP_ID}-local/`)),
        "the web profile",
      );

      apt(["purge", "nurvela"], { HOME: home });
      installedByTest = false;
      assert.ok(!installedNow(), "the package is gone");
      assert.ok(!existsSync("/usr/bin/nurvela") && !existsSync(desktopFile));
      assert.deepEqual(snapshot(home), before, "the user's data folder is untouched");
      assert.ok(readFileSync(record, "utf8").includes(probe), "the study record is still there");
    } finally {
      try {
        removePackage();
      } finally {
        removeDir(home);
      }
    }
  },
);
