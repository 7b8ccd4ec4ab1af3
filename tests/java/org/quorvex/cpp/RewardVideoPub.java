package org.quorvex.cpp;

/** Answers as the property "video" says. */
public class RewardVideoPub {
    public static boolean playAd() {
        String video = System.getProperty("video");
        if (video.equals("throws")) throw new IllegalStateException("no video");
        return video.equals("plays");
    }
}
