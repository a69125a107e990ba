// Exits 0 when headless Chromium starts as the browser tests start it, 1 (saying why) when not.
import { launchBrowser } from './support.mjs';

try {
  const browser = await launchBrowser();
  await browser.close();
} catch (error) {
  console.log(String(error).split('\n')[0]);
  process.exit(1);
}
