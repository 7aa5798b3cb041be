// The notices of the libraries compiled into the engine, as the engine's build gathered them.
const shown = document.getElementById("engine-notices");
fetch("engine-notices.txt").then((response) => {
  if (!response.ok) throw new Error(`${response.status}`);
  return response.text();
}).then((text) => { shown.textContent = text; },
        () => { shown.textContent = "The notices are in engine-notices.txt beside this page."; });
