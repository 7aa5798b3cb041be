// The albums' save memory (the last picture shown, the slideshow's interval, shuffle), kept in
// the browser's IndexedDB under the SHA-256 of the album, so that each album opens where it
// was left and two albums never share a save.
const kDatabase = "zelvik-album-saves";
const kStore = "saves";

function Open() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(kDatabase, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(kStore);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function Run(mode, work) {
  const database = await Open();
  try {
    return await new Promise((resolve, reject) => {
      const transaction = database.transaction(kStore, mode);
      const request = work(transaction.objectStore(kStore));
      transaction.oncomplete = () => resolve(request.result);
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    });
  } finally {
    database.close();
  }
}

export async function AlbumKey(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
}

export async function LoadSave(key) {
  const bytes = await Run("readonly", (store) => store.get(key));
  return bytes instanceof Uint8Array ? bytes : null;
}

export function StoreSave(key, bytes) {
  return Run("readwrite", (store) => store.put(new Uint8Array(bytes), key));
}
