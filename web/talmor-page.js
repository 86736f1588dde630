// Starts the player in the page. Options come from the address, as on the command line:
// "?headless&seed=7&frames=600&input=/inputs/walkthrough.txt&screenshot=600:/out/600.png"
// runs on the virtual clock; window.talmor tells the test when it is over and reads files.
"use strict";
(() => {
  const params = new URLSearchParams(location.search);
  const headless = params.has("headless");
  const args = ["--game", "/games/demo"];
  for (const [key, value] of params) {
    // The page's own option: the game state to /out/now.json every N ticks for an hour,
    // for a test that watches a game played in real time.
    // The page's own option "midi=off": no synthesizer is loaded, and MIDI music is silent.
    if (key === "midi") continue;
    if (key === "state-every") {
      const every = Math.max(1, Number(value) || 15);
      for (let tick = every; tick <= 60 * 60 * 60; tick += every) args.push("--dump-state-at", `${tick}:/out/now.json`);
      continue;
    }
    args.push("--" + key);
    if (value !== "") args.push(value);
  }
  if (!headless) args.push("--window");

  const talmor = (window.talmor = { exitCode: undefined, output: [], started: performance.now(), titleShown: undefined });
  const canvas = document.getElementById("canvas");
  const status = document.getElementById("status");
  const bar = document.querySelector("#bar div");
  const loading = document.getElementById("loading");
  const saveFolder = "/home/web_user/.local/share/talmor";

  // The largest whole factor of 320 x 240 that fits the window, every game pixel square.
  function fit() {
    const factor = Math.max(1, Math.floor(Math.min(innerWidth / 320, innerHeight / 240)));
    canvas.style.setProperty("width", 320 * factor + "px", "important");
    canvas.style.setProperty("height", 240 * factor + "px", "important");
  }
  addEventListener("resize", fit);
  fit();

  // When the game has ended (the title's Shut Down, or an error), the page says so in
  // place of the black picture and offers to start again: a fresh page, the saves kept.
  function showEnd(error) {
    if (headless) return;
    const ended = document.getElementById("ended");
    document.getElementById("ended-text").textContent = error ? "The game stopped with an error." : "The game has ended.";
    document.getElementById("ended-error").textContent = error;
    ended.hidden = false;
    loading.style.display = "none";
    document.getElementById("hint").style.display = "none";
    const restart = document.getElementById("restart");
    restart.onclick = () => location.reload();
    restart.focus();
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error("cannot load " + src));
      document.head.appendChild(script);
    });
  }

  // Browsers start sound only after the user has done something: the first key or click
  // resumes every audio context the player made.
  function resumeAudio() {
    const sdl = talmor.module && talmor.module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === "suspended") sdl.audioContext.resume();
  }
  for (const type of ["keydown", "mousedown", "touchstart"]) addEventListener(type, resumeAudio, true);
  // SDL's browser audio calls two helpers that this compiler's runtime does not bring
  // along: the first-input resume above, and a call through the program's function table.
  globalThis.autoResumeAudioContext = () => {};
  globalThis.dynCall = (signature, pointer, args) =>
    talmor.module.asm.__indirect_function_table.get(pointer)(...args);

  const moduleConfig = {
    canvas,
    arguments: args,
    print: (text) => { talmor.output.push(text); console.log(text); },
    printErr: (text) => { talmor.output.push(text); console.warn(text); },
    setStatus: (text) => {
      const match = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (match) bar.style.width = (100 * Number(match[1])) / Number(match[2]) + "%";
      if (text) status.textContent = text.replace(/\(.*\)/, "").trim() || "Loading…";
    },
    preRun: [
      (module) => {
        talmor.module = module;
        const FS = module.FS;
        // The saves go to the user's folder, which is kept in the browser's database
        // (IndexedDB) across reloads.
        FS.mkdirTree(saveFolder);
        FS.mount(module.IDBFS, {}, saveFolder);
        module.addRunDependency("saves");
        FS.syncfs(true, (error) => {
          if (error) console.error("talmor: cannot read the saves from the browser's database:", error);
          module.removeRunDependency("saves");
        });
        FS.mkdirTree("/out");
      },
    ],
    onRuntimeInitialized: () => {
      // Once packaged, the game's folder is read-only: the player then saves in the
      // user's folder.
      talmor.module.FS.chmod("/games/demo", 0o555);
      loading.style.display = "none";
      canvas.focus();
    },
    onExit: (code) => { talmor.exitCode = code; showEnd(code === 0 ? "" : talmor.output.slice(-3).join("\n")); },
    onAbort: (what) => { talmor.exitCode = -1; talmor.output.push("abort: " + what); showEnd(String(what)); },
  };

  // The level of what the player sends to the speakers: an analyser between SDL's audio
  // output and the speakers, read several times per buffer it holds. Used by the browser test.
  talmor.listen = () => {
    const sdl = talmor.module && talmor.module.SDL2;
    const output = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
    if (!output) return false;
    if (!talmor.meter) {
      const analyser = sdl.audioContext.createAnalyser();
      analyser.fftSize = 2048;
      // In the path to the speakers, where the browser surely renders it.
      output.disconnect();
      output.connect(analyser);
      analyser.connect(sdl.audioContext.destination);
      const samples = new Float32Array(analyser.fftSize);
      const meter = (talmor.meter = { peak: 0 });
      setInterval(() => {
        analyser.getFloatTimeDomainData(samples);
        for (const sample of samples) meter.peak = Math.max(meter.peak, Math.abs(sample));
      }, 10);
    }
    return true;
  };
  // The loudest sample since the last call, and the audio context's state.
  talmor.takePeak = () => {
    const peak = talmor.meter ? talmor.meter.peak : 0;
    if (talmor.meter) talmor.meter.peak = 0;
    return { peak, state: talmor.module.SDL2.audioContext.state };
  };

  talmor.readFile = (path) => Array.from(talmor.module.FS.readFile(path));
  talmor.fileExists = (path) => { try { talmor.module.FS.stat(path); return true; } catch (error) { return false; } };

  (async () => {
    // MIDI music plays through the synthesizer compiled for the browser; without it the
    // game plays on, its MIDI music silent.
    if (!headless && params.get("midi") !== "off") {
      try {
        await loadScript("libfluidsynth.js");
        await loadScript("js-synthesizer.min.js");
        await JSSynth.waitForReady();
        globalThis.talmorSynthReady = true;
      } catch (error) {
        console.warn("talmor: no MIDI synthesizer:", error);
      }
    }
    await loadScript("talmor.js");
    talmor.module = await createTalmor(moduleConfig);
  })().catch((error) => {
    status.textContent = "The player could not start: " + error.message;
    talmor.exitCode = -1;
  });
})();
