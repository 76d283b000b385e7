// The platform's effects of a trip: speech, the warning tone, the screen wake lock and the shell's
// message handler. Each is optional; where one is missing or fails, its effect is skipped silently.
import { englisch } from './texte.js';

// Every prompt cuts off the one before.
export function sag(text) {
  try {
    if (!window.speechSynthesis || typeof SpeechSynthesisUtterance !== 'function') return;
    const u = new SpeechSynthesisUtterance(text);
    u.lang = englisch() ? 'en-US' : 'de-DE';
    window.speechSynthesis.cancel();
    window.speechSynthesis.speak(u);
  } catch {
    // no speech
  }
}

export function schweigen() {
  try {
    if (window.speechSynthesis) window.speechSynthesis.cancel();
  } catch {
    // no speech
  }
}

// 880 Hz (sine) through a gain of 0.2 for 260 ms.
export function ton() {
  try {
    const AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return;
    const ac = new AC();
    const osc = ac.createOscillator();
    const gain = ac.createGain();
    osc.frequency.value = 880;
    gain.gain.value = 0.2;
    osc.connect(gain);
    gain.connect(ac.destination);
    osc.start();
    setTimeout(() => {
      try {
        osc.stop();
        Promise.resolve(ac.close()).catch(() => {});
      } catch {
        // already gone
      }
    }, 260);
  } catch {
    // no audio
  }
}

// Requests a screen wake lock for the trip record `fahrt`; a lock granted after the trip has ended
// is released at once.
export function wachSperre(fahrt) {
  try {
    if (!navigator.wakeLock || typeof navigator.wakeLock.request !== 'function') return;
    navigator.wakeLock.request('screen').then((lock) => {
      if (fahrt.aktiv) fahrt.wake = lock;
      else wachSperreLoesen(lock);
    }, () => {});
  } catch {
    // no wake lock
  }
}

// Gives a granted wake lock back; its failures are ignored.
export function wachSperreLoesen(lock) {
  try {
    if (lock) Promise.resolve(lock.release()).catch(() => {});
  } catch {
    // already released
  }
}

// "start" or "stop" to the shell's qvFahrt handler, where the shell offers one.
export function shellMelden(text) {
  try {
    window.webkit.messageHandlers.qvFahrt.postMessage(text);
  } catch {
    // no such handler
  }
}
