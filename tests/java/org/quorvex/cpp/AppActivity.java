package org.quorvex.cpp;

/** As much of the app's activity as the library needs. */
public class AppActivity {
    static {
        System.loadLibrary("morvel");
    }

    static native void onAdStartCppFunction();
    static native void onAdEndCppFunction(boolean watched);
    static native void onAdPlayableChangedCppFunction(boolean playable);
    static native void onAdUnavailableCppFunction();

    /** Makes all four reports, from a thread of Java's own. */
    static void reportVideo(boolean watched) throws Exception {
        java.util.concurrent.FutureTask<Void> reports = new java.util.concurrent.FutureTask<>(() -> {
            onAdUnavailableCppFunction();
            onAdPlayableChangedCppFunction(true);
            onAdStartCppFunction();
            onAdEndCppFunction(watched);
            return null;
        });
        new Thread(reports).start();
        reports.get();
    }

    private static volatile Thread reporter;

    /** Reports whole videos from a thread of Java's own, again and again, until stopReports. */
    static void startReports() {
        reporter = new Thread(() -> {
            while (reporter == Thread.currentThread()) onAdEndCppFunction(true);
        });
        reporter.start();
    }

    static void stopReports() throws InterruptedException {
        Thread running = reporter;
        reporter = null;
        running.join();
    }

    /** Loads the library into a plain Java program, where no game is running. */
    public static void main(String[] arguments) throws Exception {
        reportVideo(true);
    }
}
